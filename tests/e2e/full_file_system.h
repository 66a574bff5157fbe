// A full file system for the program to save on: a small one of its own,
// mounted in a mount namespace of the program's own and filled up before it
// starts.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

/// A launcher (see run_launched) that runs the program with such a file
/// system at `disk` in its working directory, a directory the test makes
/// first; it holds disk/old.txt, "keep me" and CR LF. As the file system goes
/// away with the namespace, what it holds afterwards is copied out: the names
/// on it to `listing`, disk/old.txt to `old.after`. The launcher exits with
/// 125, and copies nothing, when no file system can be mounted.
inline std::vector<std::string> on_a_full_file_system() {
  static const std::string script =
      "mount -t tmpfs -o size=64k tmpfs disk || exit 125\n"
      "printf 'keep me\\r\\n' > disk/old.txt\n"
      "cat /dev/zero > disk/filler 2>/dev/null\n"
      "\"$@\"; status=$?\n"
      "ls -A disk > listing; cp disk/old.txt old.after\n"
      "exit $status\n";
  return {"unshare", ::geteuid() == 0 ? "-m" : "-rm", "sh", "-c", script, "sh"};
}
