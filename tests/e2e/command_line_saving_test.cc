// What a save on the command line (-o) and in the menu guarantees where the
// output is not a plain new name: no link followed that the kernel would not
// follow, no input replaced under any name, descriptors and devices written
// through, nothing replaced by a failed analysis, no access widened when the
// owner cannot be kept, no temporary file left by any ending signal, a FIFO
// read when its writer comes, and every failure named with its reason. The
// suite's name contains "Posix": it needs this build's own program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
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
const std::string BUILT_AND_SAVING = FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME;

// A launcher that runs `script` in a shell, then the program as its last command.
std::vector<std::string> shell(const std::string& script) {
  return {"sh", "-c", script + "\nexec \"$@\"", "sh"};
}

class PosixCommandLineSaving : public testing::Test {
 protected:
  void SetUp() override {
    if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
    ASSERT_FALSE(work.path().empty()) << "no scratch directory";
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "word" + std::to_string(i) + " ";
    work.write("book.txt", text);
  }

  // The names in a directory of the scratch directory, sorted.
  std::vector<std::string> listing(const std::string& directory = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work / directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  CommandLineResult run(const std::vector<std::string>& arguments, const std::vector<std::string>& launcher = {}) {
    return run_with_arguments(work.path(), arguments, "", launcher);
  }

  ScratchDir work;
};

// With fs.protected_symlinks on, the kernel follows a link in a sticky
// directory open to everyone only for the link's owner or the directory's;
// the save does the same. The setting is the machine's, so each run sees its
// own value mounted over it in a mount namespace of its own.
TEST_F(PosixCommandLineSaving, ALinkTheKernelWouldNotFollowIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to give a link to another user";
  if (!mount_namespace_available()) GTEST_SKIP() << "no mount namespace can be made here";
  fs::create_directory(work / "S");
  fs::permissions(work / "S", fs::perms::all | fs::perms::sticky_bit);
  fs::create_directory(work / "V");
  fs::permissions(work / "V", fs::perms::owner_all);
  fs::create_symlink(work / "V/passwd", work / "S/report.dic");
  fs::create_symlink(work / "V/new", work / "S/dangling.dic");
  for (const char* link : {"S/report.dic", "S/dangling.dic"}) ASSERT_EQ(::lchown((work / link).c_str(), 65534, 65534), 0);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "protected" : "not protected");
    work.write("protected", on ? "1\n" : "0\n");
    work.write("V/passwd", OLD);
    std::vector<std::string> in_namespace = {"unshare", "-m"};
    for (const std::string& word : shell("mount --bind protected /proc/sys/fs/protected_symlinks || exit 125")) {
      in_namespace.push_back(word);
    }
    const CommandLineResult over = run({"-d", "--format=file", "-o", "S/report.dic", "book.txt"}, in_namespace);
    if (over.exit_status == 125) GTEST_SKIP() << "the kernel's setting cannot be mounted over here";
    const CommandLineResult dangling = run({"-d", "-o", "S/dangling.dic", "book.txt"}, in_namespace);
    const ProgramResult menu =
        run_launched(in_namespace, work.path(), "1\n2\nbook.txt\n5\n6\nS\\report.dic\nout.txt\n9\n");
    if (on) {
      EXPECT_EQ(over.errors, "textan: S/report.dic: cannot write the file: Permission denied\n");
      EXPECT_EQ(over.exit_status, 1);
      EXPECT_EQ(dangling.errors, "textan: S/dangling.dic: cannot write the file: Permission denied\n");
      EXPECT_EQ(dangling.exit_status, 1);
      EXPECT_EQ(menu.output,
                BUILT_AND_SAVING + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
      EXPECT_EQ(work.read("V/passwd"), OLD);
      EXPECT_EQ(listing("V"), std::vector<std::string>{"passwd"});
    } else {
      EXPECT_EQ(over.exit_status, 0) << over.errors;
      EXPECT_EQ(dangling.exit_status, 0) << dangling.errors;
      // The name meant for after a refusal is a reply the menu does not take.
      EXPECT_EQ(menu.output, BUILT_AND_SAVING + SAVE_OPENED + SAVED + MAIN_MENU + MAIN_MENU + FAREWELL);
      EXPECT_EQ(work.read("V/passwd")->substr(0, 14), "< book.txt >\r\n");
      EXPECT_EQ(listing("V"), (std::vector<std::string>{"new", "passwd"}));
      fs::remove(work / "V/new");
    }
    EXPECT_EQ(listing("S"), (std::vector<std::string>{"dangling.dic", "report.dic"}));
    fs::remove(work / "out.txt");
  }
}

// Standard input read from a file is an input like any named one, and so is
// the file behind /dev/stdin and the descriptors' names.
TEST_F(PosixCommandLineSaving, StandardInputIsNeverSavedOver) {
  if (!fs::exists("/proc/self/fd/0") || !fs::exists("/dev/stdin")) {
    GTEST_SKIP() << "no /proc or /dev/stdin here (a chroot without them?)";
  }
  const std::string notes = "one two three\n";
  work.write("notes.txt", notes);
  const std::vector<std::vector<std::string>> cases = {
      {"-d", "-o", "notes.txt"},
      {"-w", "-o", "notes.txt", "-"},
      {"-d", "-o", "./notes.txt", "/dev/stdin"},
      {"-w", "-o", "notes.txt", "/dev/fd/0"},
      {"-r", "-o", "notes.txt", "/proc/self/fd/0"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const CommandLineResult result = run(arguments, shell("exec < notes.txt"));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "textan: " + arguments[2] + ": is one of the input files\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(work.read("notes.txt"), notes);
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "notes.txt"}));
}

// A name that stands for one of the program's descriptors is written through
// it, as the shell opened it: what the shell opened for appending keeps its
// content. Nothing is renamed over the file behind it.
TEST_F(PosixCommandLineSaving, DescriptorsAreWrittenThrough) {
  if (!fs::exists("/proc/self/fd/0") || !fs::exists("/dev/stdout")) {
    GTEST_SKIP() << "no /proc or /dev/stdout here (a chroot without them?)";
  }
  const CommandLineResult counted = run({"-w", "book.txt"});
  ASSERT_EQ(counted.exit_status, 0);
  fs::create_symlink("/dev/stdout", work / "link.txt");
  struct Case {
    std::vector<std::string> arguments;
    std::string redirection;
  };
  const std::vector<Case> cases = {
      {{"-w", "-o", "/dev/stdout", "book.txt"}, "exec >> log.txt"},
      {{"-w", "--output=/dev/fd/3", "book.txt"}, "exec 3>> log.txt"},
      {{"-w", "-o", "/proc/self/fd/3", "book.txt"}, "exec 3>> log.txt"},
      {{"-w", "-o", "link.txt", "book.txt"}, "exec >> log.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    work.write("log.txt", OLD);
    const CommandLineResult result = run(c.arguments, shell(c.redirection));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(work.read("log.txt"), OLD + counted.output);
    EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "link.txt", "log.txt"}));
  }
  EXPECT_TRUE(fs::is_symlink(work / "link.txt"));
  // Standard output a pipe: the dictionary comes through it.
  const CommandLineResult piped = run({"-d", "-o", "/dev/stdout", "book.txt"});
  EXPECT_EQ(piped.output, run({"-d", "book.txt"}).output);
  EXPECT_EQ(piped.exit_status, 0);
  // Standard input, a pipe's end for reading, cannot be written.
  const CommandLineResult into_input = run({"-w", "-o", "/dev/stdin", "book.txt"});
  EXPECT_EQ(into_input.errors, "textan: /dev/stdin: cannot write the file: Bad file descriptor\n");
  EXPECT_EQ(into_input.exit_status, 1);
}

// An analysis that fails on an input replaces no output: the old file stays,
// and the counts of the files that were read go to standard output.
TEST_F(PosixCommandLineSaving, AFailedAnalysisLeavesTheOutputAsItWas) {
  const std::vector<std::vector<std::string>> cases = {
      {"-w", "missing.txt"},
      {"-w", "missing.txt", "gone.txt"},
      {"-w", "-s", "book.txt", "missing.txt"},
      {"-s", "missing.txt", "book.txt"},
      {"-d", "--format=tsv", "book.txt", "missing.txt"},
      {"-r", "missing.txt"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    work.write("out.txt", OLD);
    const CommandLineResult without_output = run(arguments);
    std::vector<std::string> with_output = {"-o", "out.txt"};
    with_output.insert(with_output.end(), arguments.begin(), arguments.end());
    const CommandLineResult result = run(with_output);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(without_output.exit_status, 1);
    EXPECT_EQ(result.errors, without_output.errors);
    EXPECT_EQ(result.output, without_output.output);
    EXPECT_EQ(work.read("out.txt"), OLD);
    EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "out.txt"}));
  }
  EXPECT_EQ(run({"-w", "-o", "out.txt", "missing.txt", "gone.txt"}).output, "0 total\n");
}

// The access of a file as each of three users sees it: "r" if they may read
// it, "w" if they may write it, "-" for each they may not.
std::string access_to(const std::string& path, const std::string& user_and_group) {
  const std::string user = user_and_group.substr(0, user_and_group.find(':'));
  const std::string group = user_and_group.substr(user.size() + 1);
  const std::string probe = "setpriv --reuid=" + user + " --regid=" + group + " --clear-groups sh -c '" +
                            "if head -c1 \"$0\" >/dev/null 2>&1; then printf r; else printf -; fi; " +
                            "if [ -w \"$0\" ]; then printf w; else printf -; fi' '" + path + "' > '" + path +
                            ".access'";
  if (std::system(probe.c_str()) != 0) return "probe failed";
  const std::optional<std::string> seen = read_file(path + ".access");
  fs::remove(path + ".access");
  return seen.value_or("probe failed");
}

// owner (64001, group secret 64011) keeps notes.dic 0660 with an entry
// u:editor:rw; editor (64002) and other (64003) share the group 64012. As
// editor, who may not give the file to owner or to secret, the save keeps the
// access of those the old file named and gives its new group and the others
// none. A file editor owns in its own group keeps its mode and says nothing.
TEST_F(PosixCommandLineSaving, AFileThatCannotKeepItsOwnerWidensNoAccess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as three users";
  if (std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") != 0) {
    GTEST_SKIP() << "needs setfacl and getfacl (the Debian package acl)";
  }
  if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "needs setpriv (util-linux)";
  fs::permissions(work.path(), fs::perms::all);
  fs::permissions(work / "book.txt", fs::perms::all);
  const std::string notes = work / "notes.dic";
  work.write("notes.dic", OLD);
  ASSERT_EQ(::chown(notes.c_str(), 64001, 64011), 0);
  ASSERT_EQ(::chmod(notes.c_str(), 0660), 0);
  if (std::system(("setfacl -m u:64002:rw '" + notes + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "the scratch directory's file system keeps no ACLs";
  }
  const std::vector<std::string> as_editor = {"setpriv", "--reuid=64002", "--regid=64012", "--clear-groups"};
  const CommandLineResult result = run({"-d", "--format=file", "-o", "notes.dic", "book.txt"}, as_editor);
  EXPECT_EQ(result.errors, "textan: notes.dic: owner and group could not be kept; its group and others cannot read it\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(work.read("notes.dic")->substr(0, 14), "< book.txt >\r\n");
  struct stat info;
  ASSERT_EQ(::stat(notes.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 64002u);
  EXPECT_EQ(info.st_gid, 64012u);
  ASSERT_EQ(std::system(("getfacl -nc '" + notes + "' > '" + notes + ".acl' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(read_file(notes + ".acl"),
            "user::rw-\nuser:64001:rw-\nuser:64002:rw-\ngroup::---\ngroup:64011:rw-\nmask::rw-\nother::---\n\n");
  fs::remove(notes + ".acl");
  EXPECT_EQ(access_to(notes, "64001:64011"), "rw");
  EXPECT_EQ(access_to(notes, "64002:64012"), "rw");
  EXPECT_EQ(access_to(notes, "64003:64012"), "--");
  EXPECT_EQ(access_to(notes, "64004:64011"), "rw");

  const std::string own = work / "own.dic";
  work.write("own.dic", OLD);
  ASSERT_EQ(::chown(own.c_str(), 64002, 64012), 0);
  ASSERT_EQ(::chmod(own.c_str(), 0640), 0);
  const CommandLineResult kept = run({"-d", "-o", "own.dic", "book.txt"}, as_editor);
  EXPECT_EQ(kept.errors, "");
  EXPECT_EQ(kept.exit_status, 0);
  ASSERT_EQ(::stat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, 64002u);
  EXPECT_EQ(access_to(own, "64003:64012"), "r-");
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "notes.dic", "own.dic"}));
}

// Each signal that ends a program by default, SIGPIPE among them, at each
// step of a save from the temporary file's creation to its rename: the old
// file stays and no temporary file is left. SIGXFSZ is ignored, and seen as a
// failed write.
TEST_F(PosixCommandLineSaving, ASignalAtEveryStepOfASaveLeavesNoTemporaryFile) {
  const char* const steps[] = {"openat", "write", "fsync", "close", "renameat"};
  const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,     SIGALRM, SIGPIPE,
                         SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGRTMIN + 1};
  for (const char* step : steps) {
    for (int signal_number : signals) {
      SCOPED_TRACE(std::string(step) + ", signal " + std::to_string(signal_number));
      work.write("old.txt", OLD);
      const CommandLineResult result =
          run({"-d", "-o", "old.txt", "book.txt"},
              preloaded({"TEXTAN_TEST_STEP=" + std::string(step), "TEXTAN_TEST_SIGNAL=" + std::to_string(signal_number)}));
      EXPECT_EQ(result.exit_status, 128 + signal_number);
      EXPECT_EQ(work.read("old.txt"), OLD);
      EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "old.txt"}));
    }
  }
}

// A FIFO on the command line is read as cat reads it: its open waits for the
// writer, and what the writer brings is the text.
TEST_F(PosixCommandLineSaving, AFifoWhoseWriterComesLateIsReadWhole) {
  work.write("same.txt", "one two three\n");
  const std::string late_writer = "mkfifo f || exit 125\n(sleep 0.3; echo one two three > f) &";
  const std::vector<std::vector<std::string>> cases = {{"-w"}, {"-d", "--format=tsv"}, {"-s", "-w"}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    std::vector<std::string> on_fifo = arguments;
    on_fifo.push_back("f");
    std::vector<std::string> on_file = arguments;
    on_file.push_back("same.txt");
    const CommandLineResult result = run(on_fifo, shell(late_writer));
    ASSERT_NE(result.exit_status, 125) << "no FIFO can be made here";
    std::string expected = run(on_file).output;
    if (arguments[0] != "-d") expected.replace(expected.find("same.txt"), 8, "f");
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.exit_status, 0);
    fs::remove(work / "f");
  }
}

// Every "cannot open" and "cannot write" names its file, empty or not, and
// the system's reason.
TEST_F(PosixCommandLineSaving, AFileThatCannotBeOpenedOrWrittenIsNamedWithTheReason) {
  const std::string long_name(300, 'n');
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> launcher;
    std::string errors;
  };
  std::vector<Case> cases = {
      {{"-w", ""}, {}, "textan: '': No such file or directory\n"},
      {{"-w", "-o", long_name, "book.txt"}, {}, "textan: " + long_name + ": cannot write the file: File name too long\n"},
      {{"-d", "-o", "no/out.txt", "book.txt"}, {}, "textan: no/out.txt: cannot write the file: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLineResult result = run(c.arguments, c.launcher);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.exit_status, 1);
  }
  // The smallest limit of descriptors the program starts under leaves it the
  // one the loader needed, which the save's directory then takes: none is
  // left for the temporary file. The sanitizers' run time needs descriptors
  // of its own.
  if (std::getenv("ASAN_OPTIONS") != nullptr) {
    std::cout << "not tried here: running out of descriptors: the sanitizers need some of their own\n";
  } else {
    CommandLineResult result = {"", "", STATUS_TIMED_OUT};
    for (int limit = 4; limit < 64; ++limit) {
      result = run({"-w", "-o", "out.txt", "book.txt"}, {"prlimit", "--nofile=" + std::to_string(limit)});
      if (result.errors.find("error while loading shared libraries") == std::string::npos) break;
    }
    EXPECT_EQ(result.errors, "textan: out.txt: cannot write the file: Too many open files\n");
    EXPECT_EQ(result.exit_status, 1);
  }
  EXPECT_EQ(listing(), std::vector<std::string>{"book.txt"});
}

// A directory whose sync fails after the rename: the new file is in its
// place, but may not outlast a crash, which is a write error; the menu asks
// for no other name, as the file took its place. Attributes that cannot be
// kept are said, as cp -p says them, and the save succeeds.
TEST_F(PosixCommandLineSaving, WhatTheSystemCouldNotDoAfterTheWritesIsSaid) {
  work.write("old.txt", OLD);
  const CommandLineResult unsynced =
      run({"-d", "--format=file", "-o", "old.txt", "book.txt"}, preloaded({"TEXTAN_TEST_FAIL=directory-fsync"}));
  EXPECT_EQ(unsynced.errors, "textan: old.txt: write error\n");
  EXPECT_EQ(unsynced.exit_status, 1);
  EXPECT_EQ(work.read("old.txt")->substr(0, 14), "< book.txt >\r\n");
  work.write("old.txt", OLD);
  const ProgramResult menu = run_launched(preloaded({"TEXTAN_TEST_FAIL=directory-fsync"}), work.path(),
                                          "1\n2\nbook.txt\n5\n6\nold.txt\n9\n");
  EXPECT_EQ(menu.output, BUILT_AND_SAVING + SAVE_OPENED + WRITE_ERROR + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("old.txt")->substr(0, 14), "< book.txt >\r\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "old.txt"}));

  struct Case {
    const char* failing;
    std::string reason;
  };
  const std::string note = "written by hand";
  auto put_note = [&] { return ::setxattr((work / "old.txt").c_str(), "user.note", note.data(), note.size(), 0) == 0; };
  std::vector<Case> cases = {{"fchmod", "Operation not permitted"}};
  if (put_note()) {
    cases.push_back({"fsetxattr", "Operation not supported"});
  } else {
    std::cout << "not tried here: an attribute not kept: the scratch directory's file system keeps none\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    work.write("old.txt", OLD);
    if (c.failing == std::string("fsetxattr")) {
      ASSERT_TRUE(put_note());
    }
    const CommandLineResult result =
        run({"-d", "--format=file", "-o", "old.txt", "book.txt"}, preloaded({std::string("TEXTAN_TEST_FAIL=") + c.failing}));
    EXPECT_EQ(result.errors, "textan: old.txt: its permissions and attributes could not all be kept: " + c.reason + "\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(work.read("old.txt")->substr(0, 14), "< book.txt >\r\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"book.txt", "old.txt"}));
  }
}

}  // namespace
