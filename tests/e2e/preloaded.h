// The program started with the saving tests' library preloaded
// (rename_interrupted.cc), which acts in the middle of a save.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "process.h"

/// A launcher (see run_launched) for the program with the library set up by
/// `settings` (TEXTAN_TEST_STEP=write and the like), and without core dumps.
inline std::vector<std::string> preloaded(const std::vector<std::string>& settings) {
  std::string asan_options = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
  // Under a cross build's emulator the library is the emulated program's, so
  // the emulator hands the settings on to it instead of loading it itself.
  const std::string library_settings = "LD_LIBRARY_PATH=" RENAME_INTERRUPTED_DIR ",LD_PRELOAD=" RENAME_INTERRUPTED_LIBRARY;
  std::vector<std::string> launcher = {"prlimit", "--core=0", "env"};
  if (program_is_emulated()) {
    launcher.push_back("QEMU_SET_ENV=" + library_settings);
  } else {
    launcher.insert(launcher.end(), {"LD_LIBRARY_PATH=" RENAME_INTERRUPTED_DIR, "LD_PRELOAD=" RENAME_INTERRUPTED_LIBRARY});
  }
  // The sanitizers' run time need not come first when the test's own library does.
  launcher.push_back("ASAN_OPTIONS=" + asan_options + ":verify_asan_link_order=0");
  launcher.insert(launcher.end(), settings.begin(), settings.end());
  return launcher;
}
