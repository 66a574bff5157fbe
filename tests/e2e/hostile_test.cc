// Hostile input for the real program: files that are not files, names and
// texts far beyond any sensible size, bytes that are not text, line ends and
// end-of-file bytes at every position, input that ends at every prompt, random
// bytes as a whole session, and a standard output that cannot be written. The
// program must answer each as its rules say, and never hang or crash.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "reference.h"
#include "sanitizers.h"
#include "scratch_dir.h"
#include "texts.h"

using namespace text;
using namespace std::string_literals;

namespace fs = std::filesystem;

namespace {

class Hostile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(work.path().empty()) << "no scratch directory"; }

  std::string run(const std::string& input) {
    ProgramResult result = run_program(work.path(), input);
    EXPECT_EQ(result.exit_status, 0) << "input: " << testing::PrintToString(input.substr(0, 200));
    return result.output;
  }
  void expect_file_session(const std::string& raw);

  ScratchDir work;
};

// What needs this build's own program on a POSIX host.
class PosixHostile : public Hostile {
 protected:
  void SetUp() override {
    if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
    Hostile::SetUp();
  }
};

// ---- The reference: the text as the rules read it, one byte at a time ----

using reference::dictionary_file;
using reference::dictionary_of;
using reference::report_of;
using reference::text_as_read;

// A whole file session: words, sentences, report, dictionary saved unsorted.
const std::string FILE_SESSION = "1\n2\nt.txt\n3\n4\n2\n5\n6\nout.txt\n9\n";

std::string file_session_shown(const std::string& text) {
  return FILE_CHOSEN + MAIN_MENU + "Dumite sa " + std::to_string(reference::count_words(text)) + "\n" + MAIN_MENU +
         "Izrecheniqta sa " + std::to_string(reference::count_sentences(text)) + "\n" + MAIN_MENU + MAIN_MENU + BUILT +
         MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL;
}

// The input file `raw` through every file command, against the reference.
void Hostile::expect_file_session(const std::string& raw) {
  work.write("t.txt", raw);
  const std::string text = reference::file_text(raw);
  EXPECT_EQ(run(FILE_SESSION), file_session_shown(text));
  EXPECT_EQ(read_file(report_path(work)), report_of(reference::report_text(raw, true)));
  EXPECT_EQ(work.read("out.txt"), dictionary_file("t.txt", "<nesortiran>", dictionary_of(text)));
}

// ---- Files that are not ordinary text files ----

// A file of more than 2 GiB opens, on a 32-bit target too, where its size
// does not fit in 32 bits. It is sparse, so that it takes no room on the
// disk, and it is only opened: reading it all would take long.
TEST_F(PosixHostile, AFileOfMoreThanTwoGibibytesOpens) {
  work.write("big.txt", "dumi i dumi");
  if (::truncate((work / "big.txt").c_str(), (off_t{1} << 31) + 4096) != 0) {
    GTEST_SKIP() << "the scratch directory's file system takes no file of 2 GiB";
  }
  EXPECT_EQ(run("1\n2\nbig.txt\n9\n"), FILE_CHOSEN + MAIN_MENU + FAREWELL);
}

TEST_F(PosixHostile, DirectoryFifoAndDevNullAsTheInputFile) {
  fs::create_directory(work / "d");
  ASSERT_EQ(mkfifo((work / "f").c_str(), 0600), 0);
  // A directory does not open; a FIFO without a writer and /dev/null open,
  // and read as empty texts at once.
  for (const char* name : {"f", "c:\\dev\\null"}) {
    SCOPED_TRACE(name);
    fs::remove(report_path(work));
    EXPECT_EQ(run("1\n2\nd\n"s + name + "\n3\n4\n2\n5\n6\nout.txt\n9\n"),
              MAIN_MENU + INPUT_MENU + ENTER_NAME + OPEN_FAILED + ENTER_NAME + INPUT_OPENED + MAIN_MENU +
                  "Dumite sa 0\n" + MAIN_MENU + "Izrecheniqta sa 0\n" + MAIN_MENU + MAIN_MENU + BUILT + MAIN_MENU +
                  ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
    EXPECT_EQ(read_file(report_path(work)), "");
  }
}

TEST_F(Hostile, TextOfOnlyZeroBytes) {
  expect_file_session(std::string(100000, '\0'));
  EXPECT_EQ(work.read("out.txt"), "< t.txt >\r\n<nesortiran>\r\nNo.1\t      1\r\n");
}

TEST_F(Hostile, BinaryFile) {
  std::mt19937 rng(2026);
  std::string raw(1 << 20, '\0');
  for (char& c : raw) {
    c = static_cast<char>(rng() & 0xFF);
    if (c == '\x1a') c = '\x1b';  // an end of file only near the end
  }
  raw[raw.size() - 1000] = '\x1a';
  expect_file_session(raw);
}

// CR, CR LF and 0x1A inserted at every position of a short text, in a file
// (where 0x1A ends the text) and typed (where it is an ordinary byte).
TEST_F(Hostile, LineEndsAndEndOfFileBytesAtEveryPosition) {
  const std::string base = "Ab c.D!\n(x)";
  for (const std::string& insert : {"\r"s, "\r\n"s, "\x1a"s, "\r\r\n\x1a"s}) {
    for (std::size_t at = 0; at <= base.size(); ++at) {
      const std::string raw = base.substr(0, at) + insert + base.substr(at);
      SCOPED_TRACE(testing::PrintToString(raw));
      expect_file_session(raw);
      const std::string typed = "\n" + text_as_read(raw, false);
      EXPECT_EQ(run("1\n1\n3\n" + raw),
                KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + "Dumite sa " + std::to_string(reference::count_words(typed)) +
                    "\n" + MAIN_MENU + FAREWELL);
      EXPECT_EQ(run("1\n1\n2\n" + raw), KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + MAIN_MENU + FAREWELL);
      EXPECT_EQ(read_file(report_path(work)), report_of(typed));
    }
  }
}

// ---- Sizes far beyond the ordinary ----

TEST_F(Hostile, FileNameLinesOfAMegabyte) {
  work.write("t.txt", "one");
  const std::string letters(1 << 20, 'a');
  std::string directories;
  while (directories.size() < (1 << 20)) directories += "a\\";
  directories += "b";  // the rules accept it, but it is far too long
  const std::string blanks(1 << 20, ' ');
  EXPECT_EQ(run("1\n2\n" + letters + "\n" + directories + "\n" + blanks + "\nt.txt\n5\n6\n" + letters + "\n" +
                directories + "\nout.txt\n9\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + INVALID_NAME + ENTER_NAME + INVALID_NAME + ENTER_NAME + EMPTY_NAME +
                ENTER_NAME + INPUT_OPENED + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME + INVALID_NAME +
                ENTER_SAVE_NAME + INVALID_NAME + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("out.txt"), "< t.txt >\r\n<nesortiran>\r\nNo.1\t   one   1\r\n");
}

// The word buffer grows 100 bytes at a time, by growing the block in place.
// Under AddressSanitizer every such growth copies the whole word, which would
// make a word of 50 MB take hours; the sanitizer build checks a smaller one.
constexpr std::size_t LONG_WORD_SIZE = UNDER_ADDRESS_SANITIZER ? 256u << 10 : 50u << 20;

TEST_F(Hostile, KeyboardTextOfOneFiftyMegabyteWord) {
  const std::size_t size = LONG_WORD_SIZE;
  const std::string word(size, 'x');
  EXPECT_EQ(run("1\n1\n3\n" + word), KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + "Dumite sa 1\n" + MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("1\n1\n5\n" + word), KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + BUILT + MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("1\n1\n2\n" + word), KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + MAIN_MENU + FAREWELL);
  EXPECT_EQ(read_file(report_path(work)),
            "Simvolyt: \r\n  se sreshta 1 pyti\r\nSimvolyt: x  se sreshta " + std::to_string(size) + " pyti\r\n");
}

// ---- The end of input at every prompt and submenu ----

TEST_F(Hostile, EndOfInputAtEveryPromptThroughAPipe) {
  work.write("t.txt", "a b");
  const std::string built = FILE_CHOSEN + MAIN_MENU + BUILT;
  struct Case {
    std::string input;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"", MAIN_MENU + FAREWELL},
      {"1\n", MAIN_MENU + INPUT_MENU + FAREWELL},
      {"1\n2\n", MAIN_MENU + INPUT_MENU + ENTER_NAME + NO_NAME + MAIN_MENU + FAREWELL},
      {"1\n2\nt.txt", MAIN_MENU + INPUT_MENU + ENTER_NAME + NO_NAME + MAIN_MENU + FAREWELL},
      {"1\n2\nt.txt\n5\n7\n", built + MAIN_MENU + ALPHA_MENU + FAREWELL},
      {"1\n2\nt.txt\n5\n8\n", built + MAIN_MENU + COUNT_MENU + FAREWELL},
      {"1\n2\nt.txt\n5\n6\n", built + MAIN_MENU + ENTER_SAVE_NAME + NO_NAME + MAIN_MENU + FAREWELL},
      {"1\n2\nt.txt\n5\n6\nout", built + MAIN_MENU + ENTER_SAVE_NAME + NO_NAME + MAIN_MENU + FAREWELL},
      {"1\n1\n3\n", KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + "Dumite sa 0\n" + MAIN_MENU + FAREWELL},
      {"1\n1\n4", KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + "Izrecheniqta sa 0\n" + MAIN_MENU + FAREWELL},
      {"1\n1\n5\n", KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + BUILT + MAIN_MENU + FAREWELL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(run(c.input), c.shown);
  }
  EXPECT_FALSE(work.read("out").has_value());
}

// On a terminal Ctrl+D at a submenu is no reply, and at the save prompt it
// gives the command up; the program goes on either way.
TEST_F(PosixHostile, CtrlDAtTheSortMenusAndTheSavePrompt) {
  work.write("t.txt", "b a b");
  RunningProgram program(work.path(), RunningProgram::TERMINAL);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.type("1\n2\nt.txt\n5\n"));
  ASSERT_TRUE(program.wait_for(BUILT + MAIN_MENU)) << program.output();
  for (const std::string& menu : {ALPHA_MENU, COUNT_MENU}) {
    ASSERT_TRUE(program.type(menu == ALPHA_MENU ? "7\n" : "8\n"));
    ASSERT_TRUE(program.wait_for(menu));
    ASSERT_TRUE(program.press_ctrl_d());
    ASSERT_TRUE(program.wait_for(menu)) << "the submenu should be shown again";
    ASSERT_TRUE(program.type("2\n"));
    ASSERT_TRUE(program.wait_for(MAIN_MENU));
  }
  ASSERT_TRUE(program.type("6\n"));
  ASSERT_TRUE(program.wait_for(ENTER_SAVE_NAME));
  ASSERT_TRUE(program.press_ctrl_d());
  ASSERT_TRUE(program.wait_for(NO_NAME + MAIN_MENU));
  ASSERT_TRUE(program.type("6\nout.txt\n9\n"));
  EXPECT_EQ(program.finish(), 0);
  EXPECT_EQ(work.read("out.txt"),
            "< t.txt >\r\n<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\nNo.1\t   b   2\r\nNo.2\t   a   1\r\n");
}

// ---- Random bytes as a whole session ----

TEST_F(Hostile, RandomBytesAsStandardInputEndWithTheFarewell) {
  work.write("t.txt", "The cat saw THE dog. A dog!");
  // Mostly replies and names, so that commands really run; no backslash, so
  // that no name leaves the scratch directory.
  const std::string alphabet = "0123456789123456789\n\n\n\n  \tabt.xz_:\r\x1a\x04\xff";
  std::mt19937 rng(7);
  for (int session = 0; session < 40; ++session) {
    std::string input;
    const std::size_t length = rng() % 2000;
    for (std::size_t i = 0; i < length; ++i) {
      input += (rng() % 16 == 0) ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
      if (input.back() == '\\') input.back() = '/';
      if (rng() % 50 == 0) input += "1\n2\nt.txt\n";
    }
    SCOPED_TRACE(testing::PrintToString(input));
    const std::string shown = run(input);
    ASSERT_GE(shown.size(), FAREWELL.size());
    EXPECT_EQ(shown.substr(shown.size() - FAREWELL.size()), FAREWELL);
  }
}

// ---- Limits of the host ----

// Runs the program in `directory` with the given descriptors as its standard
// input and output, and at most `address_space` bytes of memory if that is not
// 0; returns its exit status, or STATUS_TIMED_OUT when it had to be killed.
int run_with(const std::string& directory, int standard_input, int standard_output, rlim_t address_space = 0) {
  const std::vector<std::string> command = program_command();
  pid_t pid = fork();
  if (pid < 0) return STATUS_TIMED_OUT;
  if (pid == 0) {
    if (dup2(standard_input, 0) < 0 || dup2(standard_output, 1) < 0 || chdir(directory.c_str()) != 0) _exit(125);
    rlimit limit{address_space, address_space};
    if (address_space != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(126);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + PROGRAM_TIMEOUT;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return STATUS_TIMED_OUT;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The program's standard output is /dev/full and its standard input a pipe
// that stays open: unless it notices the failed writes and ends, it waits for
// input for ever.
TEST_F(PosixHostile, StandardOutputOnAFullDeviceEndsTheProgramWithAFailure) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // Replies that would keep a program that ignores the failure busy.
  const std::string replies = "1\n1\n3\nsome words\n";
  ASSERT_EQ(write(input[1], replies.data(), replies.size()), static_cast<ssize_t>(replies.size()));
  EXPECT_EQ(run_with(work.path(), input[0], full), 1);
  close(full);
  close(input[0]);
  close(input[1]);
}

// With too little memory for the dictionary of a large vocabulary, the build
// fails with the message of the step that ran out, everything it took is given
// back, and the program goes on: it counts the words, and builds and saves the
// dictionary of a small text.
TEST_F(PosixHostile, ABuildThatRunsOutOfMemoryLeavesTheProgramWorking) {
  if (UNDER_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer needs far more address space than the limit";
  if (program_is_emulated()) GTEST_SKIP() << "the emulator's own memory takes its share of the limit";
  std::string big;
  for (std::uint64_t i = 0; i < 1500000; ++i) big += "w" + std::to_string(i * 7919) + " ";
  work.write("big.txt", big);
  work.write("small.txt", "b a b");
  work.write("in", "1\n2\nbig.txt\n5\n3\n1\n2\nsmall.txt\n5\n6\nout.txt\n9\n");
  int input = open((work / "in").c_str(), O_RDONLY | O_CLOEXEC);
  int output = open((work / "shown").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(input, 0);
  ASSERT_GE(output, 0);
  EXPECT_EQ(run_with(work.path(), input, output, 64u << 20), 0);
  close(input);
  close(output);

  const std::string shown = work.read("shown").value_or("");
  const std::string before = MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU;
  const std::string after = NO_DICTIONARY + MAIN_MENU + "Dumite sa 1500000\n" + MAIN_MENU + INPUT_MENU + ENTER_NAME +
                            INPUT_OPENED + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED +
                            MAIN_MENU + FAREWELL;
  ASSERT_GT(shown.size(), before.size() + after.size()) << shown;
  EXPECT_EQ(shown.substr(0, before.size()), before);
  EXPECT_EQ(shown.substr(shown.size() - after.size()), after);
  const std::string failure = shown.substr(before.size(), shown.size() - before.size() - after.size());
  EXPECT_NE(std::find(BUILD_FAILURES.begin(), BUILD_FAILURES.end(), failure), BUILD_FAILURES.end()) << failure;
  EXPECT_EQ(work.read("out.txt"), "< small.txt >\r\n<nesortiran>\r\nNo.1\t   b   2\r\nNo.2\t   a   1\r\n");
}

}  // namespace
