// Saving over existing files, as the real program does it on Linux: a save
// that fails leaves the file it was to replace exactly as it was and no
// temporary file beside it; one that succeeds keeps the file's permissions and
// symbolic links; the text the dictionary was built from is never saved over.
// The suite's name contains "Posix": it needs this build's own program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "preloaded.h"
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

// Runs the program on a file system of its own, a tmpfs mounted at disk with
// `options` in a mount namespace of the program's own: `setup` puts files on
// it, which is then filled up, and the program runs in `directory`; what the
// file system holds afterwards is listed in listing and copied out by
// `copy_out`, as it goes away with the namespace. Exit status 125: no file
// system could be mounted.
ProgramResult run_on_full_disk(const ScratchDir& work, const std::string& options, const std::string& setup,
                               const std::string& directory, const std::string& copy_out, const std::string& input) {
  fs::create_directory(work / "disk");
  const std::string script = "top=$PWD\nmount -t tmpfs -o " + options + " tmpfs disk || exit 125\n" + setup +
                             " || exit 125\n"
                             "cat /dev/zero > disk/filler 2>/dev/null\n"
                             "cd " + directory + " && \"$@\"; status=$?; cd \"$top\"\n"
                             "ls -A disk > listing; " + copy_out + "\n"
                             "exit $status\n";
  const char* user_namespace = ::geteuid() == 0 ? "-m" : "-rm";
  return run_launched({"unshare", user_namespace, "sh", "-c", script, "sh"}, work.path(), input);
}

TEST_F(PosixSaving, AFullFileSystemLeavesTheOldFileAsItWas) {
  const ProgramResult result = run_on_full_disk(work, "size=64k", "printf 'keep me\\r\\n' > disk/old.txt", ".",
                                                "cp disk/old.txt old.after", "1\n2\nbook.txt\n5\n6\ndisk\\old.txt\n9\n");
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

// A file is never written where it is: where its directory takes no new file,
// the file cannot be saved, though it could be written.
TEST_F(PosixSaving, ADirectoryThatTakesNoNewFileKeepsItsFileAsItWas) {
  fs::create_directory(work / "locked");
  work.write("locked/old.txt", OLD);
  open_to_anyone();
  fs::permissions(work / "locked/old.txt", fs::perms::all);
  // Closed to its owner too, so that the test means the same when it is not
  // run by the superuser, whom no mode stops.
  const fs::perms read_and_search = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(work / "locked", read_and_search);
  const ProgramResult result =
      run_launched(as_ordinary_user(), work.path(), "1\n2\nbook.txt\n5\n6\nlocked\\old.txt\nout.txt\n9\n");
  EXPECT_EQ(result.output,
            BUILT_AND_SAVING + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("locked/old.txt"), OLD);
  EXPECT_EQ(listing("locked"), std::vector<std::string>{"old.txt"});
  fs::permissions(work / "locked", fs::perms::owner_all);  // so that the scratch directory can go
}

// Where the directory would let a rename replace a read-only file, the file
// is still one that cannot be created; so it is for the superuser, whom the
// system would let write it.
TEST_F(PosixSaving, AReadOnlyFileIsNeverReplaced) {
  for (bool superuser : {false, true}) {
    SCOPED_TRACE(superuser ? "the superuser" : "an ordinary user");
    if (superuser && ::geteuid() != 0) continue;
    work.write("ro.txt", OLD);
    open_to_anyone();
    fs::permissions(work / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ProgramResult result = run_launched(superuser ? std::vector<std::string>{} : as_ordinary_user(), work.path(),
                                              "1\n2\nbook.txt\n5\n6\nro.txt\nout.txt\n9\n");
    EXPECT_EQ(result.output,
              BUILT_AND_SAVING + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
    EXPECT_EQ(work.read("ro.txt"), OLD);
    EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "out.txt", "ro.txt"}));
    fs::remove(work / "out.txt");
    fs::remove(work / "ro.txt");
  }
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

// The report is never saved over the text it counts, under its own name or
// through a link: the text would be lost, and the next command would count
// the report.
TEST_F(PosixSaving, TheReportNeverReplacesTheTextItCounts) {
  fs::create_symlink("thesis.txt", work / "kur.c");
  for (const std::string text : {"thesis.txt", "kur.c"}) {
    SCOPED_TRACE(text);
    work.write("thesis.txt", "aa");
    EXPECT_EQ(run_program(work.path(), "1\n2\n" + text + "\n2\n3\n9\n").output,
              FILE_CHOSEN + MAIN_MENU + OPEN_FAILED + MAIN_MENU + "Dumite sa 1\n" + MAIN_MENU + FAREWELL);
    EXPECT_EQ(work.read("thesis.txt"), "aa");
    EXPECT_TRUE(fs::is_symlink(work / "kur.c"));
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "kur.c", "thesis.txt"}));
}

// The program ended by a signal after its temporary file is made and before
// the file takes its target's place: rename() raises the signal.
TEST_F(PosixSaving, ASignalBeforeTheRenameLeavesNoTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    work.write("old.txt", OLD);
    std::string asan_options = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    const std::vector<std::string> launcher = {
        "env", "LD_LIBRARY_PATH=" RENAME_INTERRUPTED_DIR, "LD_PRELOAD=" RENAME_INTERRUPTED_LIBRARY,
        "TEXTAN_TEST_SIGNAL=" + std::to_string(signal_number),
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

// Each signal that ends a program by default, at each step of a save, from
// the temporary file's creation to its rename: the old file stays and no
// temporary file is left. A signal that comes while the file is being made
// waits until it is recorded. SIGPIPE and SIGXFSZ are ignored by the program,
// which sees a failed write instead.
TEST_F(PosixSaving, ASignalAtEveryStepOfASaveLeavesNoTemporaryFile) {
  const char* const steps[] = {"openat", "write", "fsync", "close", "renameat"};
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                         SIGXCPU, SIGPROF, SIGVTALRM, SIGPOLL, SIGPWR,  SIGRTMIN + 1};
  for (const char* step : steps) {
    for (int signal_number : signals) {
      SCOPED_TRACE(std::string(step) + ", signal " + std::to_string(signal_number));
      work.write("old.txt", OLD);
      const ProgramResult result =
          run_launched(preloaded({"TEXTAN_TEST_STEP=" + std::string(step),
                                  "TEXTAN_TEST_SIGNAL=" + std::to_string(signal_number)}),
                       work.path(), "1\n2\nbook.txt\n5\n6\nold.txt\n9\n");
      EXPECT_EQ(result.exit_status, 128 + signal_number);
      EXPECT_EQ(work.read("old.txt"), OLD);
      EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "old.txt"}));
    }
  }
}

// The directory of the target renamed while the save goes on: the file is
// saved in it under its new name, and nothing is left at the old.
TEST_F(PosixSaving, ADirectoryRenamedDuringASaveGetsTheFile) {
  fs::create_directory(work / "dir");
  work.write("dir/old.txt", OLD);
  const ProgramResult result = run_launched(
      preloaded({"TEXTAN_TEST_STEP=write", "TEXTAN_TEST_MOVE_FROM=" + (work / "dir"),
                 "TEXTAN_TEST_MOVE_TO=" + (work / "moved")}),
      work.path(), "1\n2\nbook.txt\n5\n6\ndir\\old.txt\n9\n");
  EXPECT_EQ(result.output, BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "moved"}));
  EXPECT_EQ(listing("moved"), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(work.read("moved/old.txt")->substr(0, 14), "< book.txt >\r\n");
}

// A file system with no i-node left: no temporary file can be made beside
// the report or the dictionary's file, so neither is saved, and both stay.
TEST_F(PosixSaving, AFileSystemWithoutINodesLeavesTheOldFilesAsTheyWere) {
  // Then another name, outside the full file system.
  std::string elsewhere = "c:" + (work / "out2.txt");
  std::replace(elsewhere.begin(), elsewhere.end(), '/', '\\');
  const ProgramResult result = run_on_full_disk(
      work, "size=1m,nr_inodes=5",
      "cp book.txt disk/ && printf 'keep me\\r\\n' > disk/out.txt && printf 'keep me\\r\\n' > disk/kur.c", "disk",
      "cp disk/out.txt out.after; cp disk/kur.c kur.after", "1\n2\nbook.txt\n2\n5\n6\nout.txt\n" + elsewhere + "\n9\n");
  if (result.exit_status == 125 || !work.read("listing")) GTEST_SKIP() << "no file system can be mounted here";
  EXPECT_EQ(result.output, FILE_CHOSEN + MAIN_MENU + OPEN_FAILED + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME +
                               OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("out.after"), OLD);
  EXPECT_EQ(work.read("kur.after"), OLD);
  EXPECT_EQ(work.read("listing")->find(".textan-"), std::string::npos) << *work.read("listing");
}

// Names the old way of saving could not follow: a link to a name so long that
// the temporary name must be shortened, and a working directory whose path is
// longer than any path the system takes.
TEST_F(PosixSaving, LongNamesAndDeepDirectoriesAreSavedInOneStep) {
  const std::string long_name = std::string(250, 'n') + ".txt";
  work.write(long_name, OLD);
  fs::create_symlink(long_name, work / "link.txt");
  const std::string script =
      "top=$PWD; d=$(printf '%0200d' 0); i=0\n"
      "while [ $i -lt 25 ]; do mkdir $d && cd -P $d || exit 125; i=$((i+1)); done\n"
      "cp \"$top/book.txt\" . && printf 'keep me\\r\\n' > old.txt || exit 125\n"
      "\"$@\"; status=$?\n"
      "cp old.txt \"$top/deep.after\"; ls -A > \"$top/deep.listing\"; cd \"$top\" && rm -rf $d\n"
      "exit $status\n";
  const ProgramResult deep =
      run_launched({"sh", "-c", script, "sh"}, work.path(), "1\n2\nbook.txt\n5\n6\nold.txt\n9\n");
  EXPECT_EQ(deep.output, BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("deep.after")->substr(0, 14), "< book.txt >\r\n");
  EXPECT_EQ(work.read("deep.listing"), "book.txt\nold.txt\n");
  const ProgramResult linked = run_program(work.path(), "1\n2\nbook.txt\n5\n6\nlink.txt\n9\n");
  EXPECT_EQ(linked.output, BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read(long_name)->substr(0, 14), "< book.txt >\r\n");
  EXPECT_TRUE(fs::is_symlink(work / "link.txt"));
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "deep.after", "deep.listing", "link.txt", long_name}));
}

// A symbolic link that leads nowhere yet: the file it names is made, once all
// of it is written, and never in part.
TEST_F(PosixSaving, ADanglingLinkGetsItsFileWholeOrNotAtAll) {
  fs::create_directory(work / "sub");
  fs::create_symlink("sub/missing.txt", work / "link.txt");
  const std::string input = "1\n2\nbook.txt\n5\n6\nlink.txt\n9\n";
  const ProgramResult limited = run_launched({"prlimit", "--fsize=4096"}, work.path(), input);
  EXPECT_EQ(limited.output, BUILT_AND_SAVING + SAVE_OPENED + WRITE_ERROR + MAIN_MENU + FAREWELL);
  EXPECT_EQ(listing("sub"), std::vector<std::string>{});
  EXPECT_EQ(run_program(work.path(), input).output, BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(listing("sub"), std::vector<std::string>{"missing.txt"});
  EXPECT_EQ(work.read("link.txt")->substr(0, 14), "< book.txt >\r\n");
  EXPECT_TRUE(fs::is_symlink(work / "link.txt"));
}

// The other names of a file with several keep the old text, as with sed -i:
// the name saved under gets a new file.
TEST_F(PosixSaving, OtherHardLinksKeepTheOldText) {
  work.write("old.txt", OLD);
  fs::create_hard_link(work / "old.txt", work / "other.txt");
  EXPECT_EQ(run_program(work.path(), "1\n2\nbook.txt\n5\n6\nold.txt\n9\n").output,
            BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("old.txt")->substr(0, 14), "< book.txt >\r\n");
  EXPECT_EQ(work.read("other.txt"), OLD);
}

std::optional<std::string> attribute_of(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(size));
  return value;
}

// An access ACL in the system's form: a version, then tag, permissions and
// id of each entry, little-endian.
std::string acl_of(const std::vector<std::array<unsigned, 3>>& entries) {
  std::string acl = {2, 0, 0, 0};
  for (const auto& [tag, permissions, id] : entries) {
    for (unsigned value : {tag, permissions}) acl += {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    for (int shift = 0; shift < 32; shift += 8) acl += static_cast<char>((id >> shift) & 0xFF);
  }
  return acl;
}

// chmod 640, then setfacl -m u:nobody:rw, and a note: the replaced file has
// them all, and its owning group may still only read it, though the group
// bits of its mode (the ACL's mask) say rw.
TEST_F(PosixSaving, AReplacedFileKeepsItsACLAndAttributes) {
  const std::string path = work / "shared.txt";
  work.write("shared.txt", OLD);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  constexpr unsigned NO_ID = 0xFFFFFFFF;
  const std::string acl = acl_of({{0x01, 6, NO_ID}, {0x02, 6, 65534}, {0x04, 4, NO_ID}, {0x10, 6, NO_ID}, {0x20, 0, NO_ID}});
  if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the scratch directory's file system keeps no ACLs";
  }
  const std::string note = "written by hand";
  if (::setxattr(path.c_str(), "user.note", note.data(), note.size(), 0) != 0) {
    GTEST_SKIP() << "the scratch directory's file system keeps no user attributes";
  }
  const std::optional<std::string> acl_before = attribute_of(path, "system.posix_acl_access");
  EXPECT_EQ(run_program(work.path(), "1\n2\nbook.txt\n5\n6\nshared.txt\n9\n").output,
            BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("shared.txt")->substr(0, 14), "< book.txt >\r\n");
  EXPECT_EQ(attribute_of(path, "system.posix_acl_access"), acl_before);
  EXPECT_EQ(attribute_of(path, "user.note"), note);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u);
}

// Files a user may write but not replace by a rename: another's file in a
// sticky directory, an append-only file, a file mounted over its name. They
// are not saved over, and say so before anything is written; another name may
// be given. Each needs the superuser to set up.
TEST_F(PosixSaving, AFileThatCannotBeRenamedOverIsNotSavedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to give files to others and to fix them";
  open_to_anyone();
  fs::create_directory(work / "sticky");
  fs::permissions(work / "sticky", fs::perms::all | fs::perms::sticky_bit);
  work.write("sticky/other.txt", OLD);
  fs::permissions(work / "sticky/other.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                 fs::perms::group_write | fs::perms::others_read |
                                                 fs::perms::others_write);
  work.write("fixed.txt", OLD);
  work.write("bound.txt", OLD);
  work.write("elsewhere.txt", OLD);
  const std::string input_start = "1\n2\nbook.txt\n5\n6\n";
  const std::string refused = BUILT_AND_SAVING + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL;
  // Another user's file in a sticky directory.
  EXPECT_EQ(run_launched(as_ordinary_user(), work.path(), input_start + "sticky\\other.txt\nout.txt\n9\n").output,
            refused);
  EXPECT_EQ(work.read("sticky/other.txt"), OLD);
  EXPECT_EQ(listing("sticky"), std::vector<std::string>{"other.txt"});
  // A file mounted over its name. The emulator gives no mount ids, so that
  // the program under it learns of the mount only when its rename fails.
  const std::string mounted = "mount --bind elsewhere.txt bound.txt || exit 125\nexec \"$@\"\n";
  if (program_is_emulated()) {
    std::cout << "[   NOTE   ] a file mounted over its name is not tried: the emulator gives no mount ids\n";
  } else if (mount_namespace_available()) {
    const ProgramResult bound = run_launched({"unshare", "-m", "sh", "-c", mounted, "sh"}, work.path(),
                                             input_start + "bound.txt\nout.txt\n9\n");
    if (bound.exit_status != 125) {
      EXPECT_EQ(bound.output, refused);
    }
  } else {
    std::cout << "not tried here: the file mounted over its name: no mount namespace can be made here\n";
  }
  EXPECT_EQ(work.read("bound.txt"), OLD);
  // An append-only file (chattr +a).
  const int fd = ::open((work / "fixed.txt").c_str(), O_RDONLY);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    int fixed = flags | FS_APPEND_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &fixed) == 0) {
      EXPECT_EQ(run_program(work.path(), input_start + "fixed.txt\nout.txt\n9\n").output, refused);
      EXPECT_EQ(work.read("fixed.txt"), OLD);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
  }
  if (fd >= 0) ::close(fd);
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "bound.txt", "elsewhere.txt", "fixed.txt", "out.txt",
                                                 "sticky"}));
}

}  // namespace
