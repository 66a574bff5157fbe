// The command line where it meets the POSIX system: a full device, and output
// files that cannot be written, each leaving the file it was to replace as it
// was. The suite's name contains "Posix": it needs this build's own program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "full_file_system.h"
#include "process.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string OLD = "keep me\r\n";

class PosixCommandLine : public testing::Test {
 protected:
  void SetUp() override {
    if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
    ASSERT_FALSE(work.path().empty()) << "no scratch directory";
    work.write("book.txt", words(2000));
  }

  // `count` distinct words: a dictionary of about 10 bytes an entry.
  static std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "word" + std::to_string(i) + " ";
    return text;
  }

  // The names in the scratch directory, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A run that fails: it prints nothing, says `errors` and ends with status 1.
  struct Failure {
    std::vector<std::string> arguments;
    std::vector<std::string> launcher;
    std::string errors;
  };
  void expect_failure(const Failure& failure) {
    SCOPED_TRACE(testing::PrintToString(failure.arguments));
    const CommandLineResult result = run_with_arguments(work.path(), failure.arguments, "", failure.launcher);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, failure.errors);
    EXPECT_EQ(result.exit_status, 1);
  }

  ScratchDir work;
};

TEST_F(PosixCommandLine, AFullDeviceIsAWriteError) {
  const std::vector<std::string> to_full_device = {"sh", "-c", "exec \"$@\" > /dev/full", "sh"};
  const std::vector<Failure> cases = {
      {{"-w", "book.txt"}, to_full_device, "textan: write error\n"},
      {{"-r", "book.txt"}, to_full_device, "textan: write error\n"},
      {{"-d", "--format=json", "book.txt"}, to_full_device, "textan: write error\n"},
      {{"-d", "-o", "/dev/full", "book.txt"}, {}, "textan: /dev/full: write error\n"},
      {{"-w", "--output=/dev/full", "book.txt"}, {}, "textan: /dev/full: write error\n"},
  };
  for (const Failure& failure : cases) expect_failure(failure);
  EXPECT_EQ(listing(), std::vector<std::string>{"book.txt"});
}

// The program is run as a user who is bound by permissions: the superuser is
// not, so a test run by it runs the program as nobody.
std::vector<std::string> as_ordinary_user() {
  if (::geteuid() != 0) return {};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST_F(PosixCommandLine, AnOutputFileThatCannotBeWrittenIsLeftAsItWas) {
  work.write("ro.txt", OLD);
  work.write("old.txt", OLD);
  fs::permissions(work.path(), fs::perms::all);
  fs::permissions(work / "book.txt", fs::perms::all);
  fs::permissions(work / "old.txt", fs::perms::all);
  fs::permissions(work / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::vector<Failure> cases = {
      {{"-d", "-o", "ro.txt", "book.txt"}, as_ordinary_user(), "textan: ro.txt: cannot write the file: Permission denied\n"},
      {{"-w", "--output=ro.txt", "book.txt"}, as_ordinary_user(), "textan: ro.txt: cannot write the file: Permission denied\n"},
      {{"-d", "-o", ".", "book.txt"}, {}, "textan: .: cannot write the file: Is a directory\n"},
      // Limits below the lengths of the dictionary (ulimit -f 4) and of the report.
      {{"-d", "--format=tsv", "-o", "old.txt", "book.txt"}, {"prlimit", "--fsize=4096"},
       "textan: old.txt: write error\n"},
      {{"-r", "-o", "old.txt", "book.txt"}, {"prlimit", "--fsize=256"}, "textan: old.txt: write error\n"},
  };
  for (const Failure& failure : cases) {
    expect_failure(failure);
    EXPECT_EQ(work.read("ro.txt"), OLD);
    EXPECT_EQ(work.read("old.txt"), OLD);
    EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "old.txt", "ro.txt"}));
  }
}

// However the output file is named, an input is never written over.
TEST_F(PosixCommandLine, AnInputIsNeverTheOutputUnderAnyName) {
  fs::create_directory(work / "sub");
  fs::create_hard_link(work / "book.txt", work / "hard.txt");
  fs::create_symlink("book.txt", work / "soft.txt");
  const std::string book = *work.read("book.txt");
  const std::vector<std::string> names = {"book.txt", "./book.txt", "sub/../book.txt", work / "book.txt", "hard.txt",
                                          "soft.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const CommandLineResult result = run_with_arguments(work.path(), {"-d", "-o", name, "book.txt"}, "");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "textan: " + name + ": is one of the input files\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(work.read("book.txt"), book);
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "hard.txt", "soft.txt", "sub"}));
}

TEST_F(PosixCommandLine, AFullFileSystemLeavesTheOldFileAsItWas) {
  fs::create_directory(work / "disk");
  const CommandLineResult result =
      run_with_arguments(work.path(), {"-d", "-o", "disk/old.txt", "book.txt"}, "", on_a_full_file_system());
  if (result.exit_status == 125 || !work.read("listing")) GTEST_SKIP() << "no file system can be mounted here";
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "textan: disk/old.txt: write error\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(work.read("old.after"), OLD);
  EXPECT_EQ(work.read("listing"), "filler\nold.txt\n");
}

}  // namespace
