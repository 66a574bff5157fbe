// The Windows build through pipes, with the names a Windows user types: drive
// letters and backslashes, used as typed. run.sh starts Wine with drive D: at
// the working directory of each run, so "d:\kur.c" is the report next to the
// other files. Skips unless TEXTAN_E2E_COMMAND names the Windows build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "scratch_dir.h"
#include "texts.h"

using namespace text;

namespace {

class WinePipeSession : public testing::Test {
 protected:
  void SetUp() override {
    if (!program_is_foreign()) GTEST_SKIP() << "TEXTAN_E2E_COMMAND names no Windows build";
    ASSERT_FALSE(work.path().empty()) << "no scratch directory";
  }

  std::string run(const std::string& input) {
    ProgramResult result = run_program(work.path(), input);
    EXPECT_EQ(result.exit_status, 0) << "input: " << testing::PrintToString(input);
    return result.output;
  }

  ScratchDir work;
};

TEST_F(WinePipeSession, NamesWithDriveLettersOpenAndTheReportIsDriveDKurC) {
  work.write("book.txt", "ab\r\nba");
  std::filesystem::create_directory(work / "sub");
  const std::string input =
      "1\n2\n"
      "d:\\sub\n"           // a directory is no input file
      "d:\\nothere.txt\n"
      "d:\\book.txt\n"
      "2\n"
      "9\n";
  EXPECT_EQ(run(input), MAIN_MENU + INPUT_MENU +
                            ENTER_NAME + OPEN_FAILED +
                            ENTER_NAME + OPEN_FAILED +
                            ENTER_NAME + INPUT_OPENED +
                            MAIN_MENU + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("kur.c"),
            "Simvolyt: \r\n  se sreshta 1 pyti\r\n"
            "Simvolyt: a  se sreshta 2 pyti\r\n"
            "Simvolyt: b  se sreshta 2 pyti\r\n");
}

TEST_F(WinePipeSession, DictionaryFileNamedWithADriveLetterNamesTheInputAsTyped) {
  std::filesystem::create_directory(work / "sub");
  work.write("sub/book.txt", "Dog cat DOG.\r\n");
  const std::string input =
      "1\n2\nD:\\sub\\..\\sub\\book.txt\n"
      "5\n"
      "6\nd:\\sub\nd:\\sub\\dict.txt\n"
      "9\n";
  EXPECT_EQ(run(input), MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED +
                            MAIN_MENU + BUILT +
                            MAIN_MENU + ENTER_SAVE_NAME + OPEN_FAILED +  // a directory cannot be written
                            ENTER_SAVE_NAME + SAVE_OPENED + SAVED +
                            MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("sub/dict.txt"),
            "< D:\\sub\\..\\sub\\book.txt >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   dog   2\r\n"
            "No.2\t   cat   1\r\n");
}

TEST_F(WinePipeSession, AReportThatCannotBeCreatedIsAnOpenFailure) {
  std::filesystem::create_directory(work / "kur.c");
  work.write("book.txt", "ab");
  EXPECT_EQ(run("1\n2\nbook.txt\n2\n9\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU + OPEN_FAILED + MAIN_MENU + FAREWELL);
}

// Windows' device names pass the name check as any short name does. As input
// they are no text (NUL would be an empty one, CON the console itself); a
// dictionary may well go to NUL.
TEST_F(WinePipeSession, DeviceNamesAreNoInputFiles) {
  work.write("book.txt", "a b");
  EXPECT_EQ(run("1\n2\nnul\ncon\naux\ncom1\nbook.txt\n5\n6\nnul\n9\n"),
            MAIN_MENU + INPUT_MENU +
                ENTER_NAME + OPEN_FAILED + ENTER_NAME + OPEN_FAILED + ENTER_NAME + OPEN_FAILED +
                ENTER_NAME + OPEN_FAILED + ENTER_NAME + INPUT_OPENED +
                MAIN_MENU + BUILT +
                MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED +
                MAIN_MENU + FAREWELL);
  EXPECT_FALSE(work.read("nul").has_value());
}

// Files that Wine writes to /dev/full fail as on a full disk.
TEST_F(WinePipeSession, AFullDiskIsAWriteErrorForTheReportAndTheDictionary) {
  work.write("book.txt", "a b");
  std::filesystem::create_symlink("/dev/full", work / "kur.c");
  std::filesystem::create_symlink("/dev/full", work / "dict.txt");
  EXPECT_EQ(run("1\n2\nbook.txt\n2\n5\n6\nd:\\dict.txt\n9\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED +
                MAIN_MENU + WRITE_ERROR +
                MAIN_MENU + BUILT +
                MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + WRITE_ERROR +
                MAIN_MENU + FAREWELL);
}

// A save goes to a temporary file that then takes the old file's place; a
// read-only file and the chosen text itself, however it is spelled, are files
// that cannot be created.
TEST_F(WinePipeSession, SavingReplacesOldFilesButNeitherReadOnlyOnesNorTheText) {
  work.write("book.txt", "a b a");
  work.write("kur.c", "old report");
  work.write("old.txt", "keep me");
  work.write("ro.txt", "keep me");
  std::filesystem::permissions(work / "ro.txt", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::others_read);
  EXPECT_EQ(run("1\n2\nd:\\book.txt\n2\n5\n6\nro.txt\nbook.txt\nd:book.txt\n.\\book.txt\nd:\\old.txt\n9\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED +
                MAIN_MENU +
                MAIN_MENU + BUILT +
                MAIN_MENU + ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME +
                OPEN_FAILED + ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED +
                MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("kur.c"), "Simvolyt:    se sreshta 2 pyti\r\nSimvolyt: a  se sreshta 2 pyti\r\n"
                                "Simvolyt: b  se sreshta 1 pyti\r\n");
  EXPECT_EQ(work.read("old.txt"), "< d:\\book.txt >\r\n<nesortiran>\r\nNo.1\t   a   2\r\nNo.2\t   b   1\r\n");
  EXPECT_EQ(work.read("ro.txt"), "keep me");
  EXPECT_EQ(work.read("book.txt"), "a b a");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(work.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"book.txt", "kur.c", "old.txt", "ro.txt"}));
}

// The report is never saved over the text it counts: the text would be lost.
TEST_F(WinePipeSession, TheReportNeverReplacesTheTextItCounts) {
  work.write("kur.c", "aa");
  EXPECT_EQ(run("1\n2\nd:\\kur.c\n2\n9\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU + OPEN_FAILED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("kur.c"), "aa");
}

// A list of names written by a program of the system's code page (here
// Windows-1252, Wine's for a locale without a language) holds bytes that are
// no UTF-8: such a name is read in that code page, a UTF-8 one as UTF-8, and
// each is named as the list spells it.
TEST_F(WinePipeSession, ANameListInTheSystemsCodePageReachesItsFilesToo) {
  work.write("caf\xC3\xA9.txt", "one two\n");  // café.txt, as Wine names it on Linux
  work.write("list", std::string("caf\xE9.txt") + '\0' + "caf\xC3\xA9.txt" + '\0');
  const CommandLineResult result = run_with_arguments(work.path(), {"-w", "--files0-from=list"}, "");
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  EXPECT_EQ(result.output, "2 caf\xE9.txt\n2 caf\xC3\xA9.txt\n4 total\n");
}

}  // namespace
