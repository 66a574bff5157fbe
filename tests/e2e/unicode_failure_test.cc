// --unicode when ICU itself fails: the menu and the command line say so, and
// neither takes it for memory that ran out. The suite's name contains
// "Posix": it preloads a library into this build's own program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "process.h"
#include "scratch_dir.h"
#include "texts.h"

namespace {

class PosixUnicodeFailure : public testing::Test {
 protected:
  // A skip or a failed ASSERT here keeps the test body from running, so the bodies can rely on the
  // preloaded library and on bg.txt.
  void SetUp() override {
    if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
#ifndef ICU_FAILING_LIBRARY
    GTEST_SKIP() << "built without ICU (Debian package libicu-dev): there is no --unicode to fail";
#endif
    ASSERT_FALSE(work.path().empty()) << "no scratch directory";
    work.write("bg.txt", "Аз съм тук. Ти?\n");
  }

  // The env command sets the variables for the process it starts, so the test runner keeps its own
  // ICU.
  static std::vector<std::string> launcher() {
#ifdef ICU_FAILING_LIBRARY
    const char* asan = std::getenv("ASAN_OPTIONS");
    // AddressSanitizer stops at startup if another library is loaded ahead of it, as a preload is,
    // so that check is turned off. The setting is appended to keep the caller's options:
    // detect_leaks=0 becomes detect_leaks=0:verify_asan_link_order=0.
    return {"env", "LD_LIBRARY_PATH=" ICU_FAILING_DIR, "LD_PRELOAD=" ICU_FAILING_LIBRARY,
            "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
#else
    return {};
#endif
  }

  ScratchDir work;
};

TEST_F(PosixUnicodeFailure, TheMenuSaysThatTheUnicodeRulesCouldNotBeApplied) {
  const CommandLineResult result =
      run_with_arguments(work.path(), {"--unicode"}, "1\n2\nbg.txt\n3\n4\n5\n9\n", launcher());
  using namespace text;
  // Commands 3, 4 and 5 each report the failure, and 5 adds NO_DICTIONARY. None of the
  // BUILD_FAILURES may appear.
  EXPECT_EQ(result.output, FILE_CHOSEN + MAIN_MENU + ICU_FAILED + MAIN_MENU + ICU_FAILED + MAIN_MENU + ICU_FAILED +
                               NO_DICTIONARY + MAIN_MENU + FAREWELL);
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(PosixUnicodeFailure, TheCommandLineSaysThatTheUnicodeRulesCouldNotBeApplied) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--unicode", "-w", "bg.txt"},
                                                    std::vector<std::string>{"--unicode", "-s", "-"},
                                                    std::vector<std::string>{"--unicode", "-d", "bg.txt", "bg.txt"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const CommandLineResult result = run_with_arguments(work.path(), arguments, "Аз.\n", launcher());
    // The message goes to the error stream alone and the exit status is 1, while the menu session
    // above still ends with 0.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "textan: the Unicode rules (ICU) could not be applied to the text\n");
    EXPECT_EQ(result.exit_status, 1);
  }
}

}  // namespace
