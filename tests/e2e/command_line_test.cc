// The command line: --help and --version are answered without the menu, and
// any other argument is refused on standard error before the menu starts.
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
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "--help"}}) {
    SCOPED_TRACE(arguments.size());
    CommandLineResult result = run(arguments);
    EXPECT_EQ(result.output, "textan " TEXTAN_VERSION "\n");
    EXPECT_EQ(result.exit_status, 0);
    expect_errors(result.errors, "");
  }
}

TEST_F(CommandLine, HelpIsAShortUsageInEnglish) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--help", "--version"}}) {
    SCOPED_TRACE(arguments.size());
    CommandLineResult result = run(arguments);
    EXPECT_EQ(result.output.rfind("Usage: textan [--help | --version]\n\n", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("interactive"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("man textan"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Izberete"), std::string::npos) << "the menu started";
    EXPECT_EQ(result.output.back(), '\n');
    EXPECT_EQ(result.exit_status, 0);
    expect_errors(result.errors, "");
  }
}

TEST_F(CommandLine, AnyOtherArgumentIsRefusedWithoutTheMenu) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {{"-h"}, "-h"},
      {{"--HELP"}, "--HELP"},
      {{"--help=1"}, "--help=1"},
      {{"--versio"}, "--versio"},
      {{"-"}, "-"},
      {{"--"}, "--"},
      {{"book.txt"}, "book.txt"},
      {{"9"}, "9"},
      {{""}, ""},
      // The first argument that is not an option is the one named.
      {{"--version", "book.txt"}, "book.txt"},
      {{"a", "--help"}, "a"},
      {{"a", "b"}, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    CommandLineResult result = run(c.arguments);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exit_status, 2);
    expect_errors(result.errors, "textan: unknown argument '" + c.refused + "'; try 'textan --help'\n");
  }
}

TEST_F(CommandLine, WithoutArgumentsTheMenuStartsAsEver) {
  CommandLineResult result = run({});
  EXPECT_EQ(result.output, MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + "Dumite sa 3\n" + MAIN_MENU + FAREWELL);
  EXPECT_EQ(result.exit_status, 0);
  expect_errors(result.errors, "");
}

}  // namespace
