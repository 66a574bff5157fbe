// The command line's own answers: --help and --version win over everything
// else, and a command line that asks for nothing, or for something unknown,
// is refused on standard error before anything is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "scratch_dir.h"
#include "texts.h"

using namespace text;

namespace {

// What a user might type; the program must neither answer it as a menu reply
// nor read it.
const std::string SESSION = "1\n1\n3\nsome words\n9\n";

class CommandLine : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(work.path().empty()) << "no scratch directory"; }

  CommandLineResult run(const std::vector<std::string>& arguments) {
    return run_with_arguments(work.path(), arguments, SESSION);
  }

  // Standard error is compared byte for byte for this build's own program; a
  // Windows build ends the line with CR LF, and Wine may add lines of its own.
  void expect_errors(const std::string& errors, const std::string& expected) {
    if (!program_is_foreign()) {
      EXPECT_EQ(errors, expected);
    } else if (!expected.empty()) {
      EXPECT_NE(errors.find(expected.substr(0, expected.size() - 1)), std::string::npos) << errors;
    }
  }

  ScratchDir work;
};

TEST_F(CommandLine, VersionIsTheProgramsNameAndVersion) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "--help"},
        std::vector<std::string>{"-w", "book.txt", "--version"}}) {
    SCOPED_TRACE(arguments.size());
    CommandLineResult result = run(arguments);
    EXPECT_EQ(result.output, "textan " TEXTAN_VERSION "\n");
    EXPECT_EQ(result.exit_status, 0);
    expect_errors(result.errors, "");
  }
}

TEST_F(CommandLine, HelpIsAShortUsageInEnglish) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--help", "--version"},
        std::vector<std::string>{"a", "--bad", "--help"}}) {
    SCOPED_TRACE(arguments.size());
    CommandLineResult result = run(arguments);
    EXPECT_EQ(result.output.rfind("Usage: textan [OPTION]... [FILE]...\n", 0), 0u) << result.output;
    for (const char* option : {"--words", "--sentences", "--report", "--dictionary", "--sort=ORDER", "--min-count=N",
                               "--top=N", "--format=FORMAT", "--output=FILE", "--unicode"}) {
      EXPECT_NE(result.output.find(option), std::string::npos) << option;
    }
    EXPECT_NE(result.output.find("man textan"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Izberete"), std::string::npos) << "the menu started";
    EXPECT_EQ(result.output.back(), '\n');
    EXPECT_EQ(result.exit_status, 0);
    expect_errors(result.errors, "");
  }
}

TEST_F(CommandLine, AnythingElseThatAsksForNoAnalysisIsRefusedWithoutTheMenu) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal;
  };
  const std::string NOTHING_ASKED = "no analysis asked for: give -w, -s, -r or -d";
  const std::vector<Case> cases = {
      {{"-h"}, "invalid option -- 'h'"},
      {{"--HELP"}, "unrecognized option '--HELP'"},
      {{"--help=1"}, "unrecognized option '--help=1'"},
      {{"--versio"}, "unrecognized option '--versio'"},
      {{"-"}, NOTHING_ASKED},
      {{"--"}, NOTHING_ASKED},
      {{"book.txt"}, NOTHING_ASKED},
      {{"9"}, NOTHING_ASKED},
      {{""}, NOTHING_ASKED},
      {{"a", "b"}, NOTHING_ASKED},
      {{"--", "--help"}, NOTHING_ASKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    CommandLineResult result = run(c.arguments);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exit_status, 2);
    expect_errors(result.errors, "textan: " + c.refusal + "; try 'textan --help'\n");
  }
}

TEST_F(CommandLine, WithoutArgumentsTheMenuStartsAsEver) {
  CommandLineResult result = run({});
  EXPECT_EQ(result.output, MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + "Dumite sa 3\n" + MAIN_MENU + FAREWELL);
  EXPECT_EQ(result.exit_status, 0);
  expect_errors(result.errors, "");
}

}  // namespace
