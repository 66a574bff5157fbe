// Saving over existing files, as the real program does it on Linux: a save
// that fails leaves the file it was to replace exactly as it was and no
// temporary file beside it; one that succeeds keeps the file's permissions and
// symbolic links; the text the dictionary was built from is never saved over.
// The suite's name contains "Posix": it needs this build's own program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "full_file_system.h"
#include "process.h"
#include "scratch_dir.h"
#include "texts.h"

using namespace text;

namespace fs = std::filesystem;

namespace {

const std::string OLD = "keep me\r\n";

class PosixSaving : public testing::Test {
 protected:
  void SetUp() override {
    if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
    ASSERT_FALSE(work.path().empty()) << "no scratch directory";
    work.write("book.txt", book());
  }

  // A text whose dictionary and report each take more than a few KiB: every
  // byte but 0x1A, which would end it.
  static std::string book() {
    std::string text;
    for (int c = 0; c < 256; ++c) {
      if (c != 0x1A) text += static_cast<char>(c);
    }
    for (int i = 0; i < 2000; ++i) text += " word" + std::to_string(i);
    return text;
  }

  // The names in a directory of the scratch directory, sorted.
  std::vector<std::string> listing(const std::string& directory = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work / directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The scratch directory and the text, open to the ordinary user the
  // permission cases run the program as.
  void open_to_anyone() const {
    fs::permissions(work.path(), fs::perms::all);
    fs::permissions(work / "book.txt", fs::perms::all);
  }

  ScratchDir work;
};

const std::string BUILT_AND_SAVING = FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME;

TEST_F(PosixSaving, WritesPastTheFileSizeLimitLeaveTheOldFilesAsTheyWere) {
  work.write("kur.c", OLD);
  work.write("old.txt", OLD);
  // The limit is that of `ulimit -f 4`: the report and the dictionary are both longer.
  const ProgramResult result =
      run_launched({"prlimit", "--fsize=4096"}, work.path(), "1\n2\nbook.txt\n2\n5\n6\nold.txt\n9\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, FILE_CHOSEN + MAIN_MENU + WRITE_ERROR + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME +
                               SAVE_OPENED + WRITE_ERROR + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("kur.c"), OLD);
  EXPECT_EQ(work.read("old.txt"), OLD);
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "kur.c", "old.txt"}));
}

TEST_F(PosixSaving, AFullFileSystemLeavesTheOldFileAsItWas) {
  fs::create_directory(work / "disk");
  const ProgramResult result =
      run_launched(on_a_full_file_system(), work.path(), "1\n2\nbook.txt\n5\n6\ndisk\\old.txt\n9\n");
  if (result.exit_status == 125 || !work.read("listing")) GTEST_SKIP() << "no file system can be mounted here";
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, BUILT_AND_SAVING + SAVE_OPENED + WRITE_ERROR + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("old.after"), OLD);
  EXPECT_EQ(work.read("listing"), "filler\nold.txt\n");
}

TEST_F(PosixSaving, AReplacedFileKeepsItsPermissionsAndLinks) {
  work.write("private.txt", OLD);
  fs::permissions(work / "private.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directory(work / "sub");
  work.write("sub/real.txt", OLD);
  fs::create_symlink("sub/real.txt", work / "link.txt");
  // A new file gets what the umask gives it.
  const ProgramResult result = run_launched({"sh", "-c", "umask 027 && exec \"$@\"", "sh"}, work.path(),
                                            "1\n2\nbook.txt\n5\n6\nprivate.txt\n6\nlink.txt\n6\nnew.txt\n9\n");
  const std::string saved = SAVE_OPENED + SAVED + MAIN_MENU + ENTER_SAVE_NAME;
  EXPECT_EQ(result.output, BUILT_AND_SAVING + saved + saved + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  const std::optional<std::string> dictionary = work.read("new.txt");
  ASSERT_TRUE(dictionary.has_value());
  EXPECT_EQ(dictionary->substr(0, 14), "< book.txt >\r\n");
  EXPECT_EQ(work.read("private.txt"), dictionary);
  EXPECT_EQ(work.read("sub/real.txt"), dictionary);
  EXPECT_TRUE(fs::is_symlink(work / "link.txt"));
  EXPECT_EQ(fs::read_symlink(work / "link.txt"), "sub/real.txt");
  struct stat info;
  ASSERT_EQ(::stat((work / "private.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat((work / "new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "link.txt", "new.txt", "private.txt", "sub"}));
  EXPECT_EQ(listing("sub"), std::vector<std::string>{"real.txt"});
}

TEST_F(PosixSaving, DevicesAreWrittenWhereTheyAre) {
  fs::create_symlink("/dev/null", work / "null.txt");
  EXPECT_EQ(run_program(work.path(), "1\n2\nbook.txt\n5\n6\n\\dev\\null\n6\nnull.txt\n9\n").output,
            BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU +
                FAREWELL);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(work / "null.txt"));
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "null.txt"}));
}

// The program is run as a user who is bound by permissions: the superuser is
// not, so a test run by it runs the program as nobody.
std::vector<std::string> as_ordinary_user() {
  if (::geteuid() != 0) return {};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST_F(PosixSaving, ADirectoryThatTakesNoNewFileHasItsFileWrittenInPlace) {
  fs::create_directory(work / "locked");
  work.write("locked/old.txt", OLD);
  open_to_anyone();
  fs::permissions(work / "locked/old.txt", fs::perms::all);
  fs::permissions(work / "locked", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const ProgramResult result = run_launched(as_ordinary_user(), work.path(), "1\n2\nbook.txt\n5\n6\nlocked\\old.txt\n9\n");
  EXPECT_EQ(result.output, BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("locked/old.txt")->substr(0, 14), "< book.txt >\r\n");
  EXPECT_EQ(listing("locked"), std::vector<std::string>{"old.txt"});
}

// Where the directory would let a rename replace a read-only file, the file
// is still one that cannot be created.
TEST_F(PosixSaving, AReadOnlyFileIsNeverReplaced) {
  work.write("ro.txt", OLD);
  open_to_anyone();
  fs::permissions(work / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ProgramResult result = run_launched(as_ordinary_user(), work.path(), "1\n2\nbook.txt\n5\n6\nro.txt\nout.txt\n9\n");
  EXPECT_EQ(result.output,
            BUILT_AND_SAVING + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("ro.txt"), OLD);
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "out.txt", "ro.txt"}));
}

// However the chosen text's file is named, the dictionary is not saved over it.
TEST_F(PosixSaving, TheTextIsNeverSavedOverUnderAnyName) {
  fs::create_hard_link(work / "book.txt", work / "hard.txt");
  fs::create_symlink("book.txt", work / "soft.txt");
  const std::string directory = fs::path(work.path()).filename();
  const std::vector<std::string> names = {"book.txt", ".\\book.txt", "c:book.txt", "..\\" + directory + "\\book.txt",
                                          "hard.txt", "soft.txt"};
  std::string input = "1\n2\nbook.txt\n5\n6\n";
  std::string expected = BUILT_AND_SAVING;
  for (const std::string& name : names) {
    input += name + "\n";
    expected += OPEN_FAILED + ENTER_SAVE_NAME;
  }
  input += "out.txt\n9\n";
  expected += SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL;
  EXPECT_EQ(run_program(work.path(), input).output, expected);
  EXPECT_EQ(work.read("book.txt"), book());
}

// The report has read its text in full before it replaces it.
TEST_F(PosixSaving, TheReportMayReplaceTheTextItCounts) {
  work.write("kur.c", "aa");
  EXPECT_EQ(run_program(work.path(), "1\n2\nkur.c\n2\n9\n").output, FILE_CHOSEN + MAIN_MENU + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("kur.c"), "Simvolyt: a  se sreshta 2 pyti\r\n");
}

// The program ended by a signal after its temporary file is made and before
// the file takes its target's place: rename() raises the signal.
TEST_F(PosixSaving, ASignalBeforeTheRenameLeavesNoTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    work.write("old.txt", OLD);
    std::string asan_options = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    const std::vector<std::string> launcher = {
        "env", "LD_PRELOAD=" RENAME_INTERRUPTED_LIBRARY, "TEXTAN_TEST_SIGNAL=" + std::to_string(signal_number),
        "TEXTAN_TEST_RENAME_LOG=" + (work / "renamed"),
        // The sanitizers' run time need not come first when the test's own library does.
        "ASAN_OPTIONS=" + asan_options + ":verify_asan_link_order=0"};
    const ProgramResult result = run_launched(launcher, work.path(), "1\n2\nbook.txt\n5\n6\nold.txt\n9\n");
    EXPECT_EQ(result.exit_status, 128 + signal_number);
    EXPECT_EQ(work.read("old.txt"), OLD);
    const std::optional<std::string> temporary = work.read("renamed");
    ASSERT_TRUE(temporary.has_value()) << "the program renamed nothing";
    EXPECT_EQ(fs::path(*temporary).filename().string().rfind("old.txt.textan-", 0), 0u) << *temporary;
    fs::remove(work / "renamed");
    EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "old.txt"}));
  }
}

}  // namespace
