// Sessions that need this build's own program on a POSIX host: typed DOS-style
// names mapped to POSIX paths, files on a full disk (/dev/full), the report
// file kur.c in the working directory, and a pseudo-terminal where Ctrl+D ends
// one text and not the session. The suites' names contain "Posix", so a run of
// another build (TEXTAN_E2E_COMMAND) can leave them out with
// --gtest_filter=-*Posix*; they also skip themselves in such a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "process.h"
#include "scratch_dir.h"
#include "texts.h"

using namespace text;

namespace fs = std::filesystem;

namespace {

class PosixSession : public testing::Test {
 protected:
  void SetUp() override {
    if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
    ASSERT_FALSE(work.path().empty()) << "no scratch directory";
  }

  std::string run(const std::string& input, const std::string& directory) {
    ProgramResult result = run_program(directory, input);
    EXPECT_EQ(result.exit_status, 0) << "input: " << testing::PrintToString(input);
    return result.output;
  }
  std::string run(const std::string& input) { return run(input, work.path()); }

  ScratchDir work;
};

// `path` typed as a DOS-style name from the root ("/tmp/a" as "\tmp\a"), if
// every component of it is one the file-name rules accept.
std::optional<std::string> typed_from_root(const std::string& path) {
  std::string typed;
  for (char c : path) {
    bool name_character = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (c == '/') {
      if (!typed.empty() && typed.back() == '\\') return std::nullopt;
      typed += '\\';
    } else if (name_character) {
      typed += c;
    } else {
      return std::nullopt;
    }
  }
  return typed;
}

using PosixPaths = PosixSession;

TEST_F(PosixPaths, BackslashesAndDrivesOpenTheMappedPath) {
  // The program runs in work/run; the file "in\t.txt" lies beside that.
  fs::create_directories(work / "run");
  fs::create_directories(work / "in");
  work.write("in/t.txt", "one two three");
  work.write("run/t.txt", "a b c d e");
  struct Case {
    std::string name;
    int words;
  };
  std::vector<Case> cases = {
      {"..\\in\\t.txt", 3},
      {"c:..\\in\\t.txt", 3},
      {".\\..\\run\\..\\in\\t.txt", 3},
      {"c:t.txt", 5},  // a drive without a backslash is the working directory
      {"K:t.txt", 5},
      {"t.txt", 5},
  };
  std::optional<std::string> from_root = typed_from_root(work.path());
  if (from_root.has_value()) {
    cases.push_back({*from_root + "\\in\\t.txt", 3});
    cases.push_back({"c:" + *from_root + "\\in\\t.txt", 3});
    cases.push_back({"A:" + *from_root + "\\run\\t.txt", 5});
  } else {
    ADD_FAILURE() << "the scratch directory " << work.path() << " cannot be typed as a name; "
                  << "set TEXTAN_E2E_SCRATCH to a path of letters, digits and underscores";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run("1\n2\n" + c.name + "\n3\n9\n", work / "run"),
              FILE_CHOSEN + MAIN_MENU + "Dumite sa " + std::to_string(c.words) + "\n" + MAIN_MENU + FAREWELL);
  }
}

TEST_F(PosixPaths, OnlyDrivesAToKAreDrives) {
  EXPECT_EQ(run("1\n2\nl:\\tmp\\t.txt\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + INVALID_NAME + ENTER_NAME + NO_NAME + MAIN_MENU + FAREWELL);
}

TEST_F(PosixPaths, TheDictionaryFileNamesTheInputAsTyped) {
  fs::create_directories(work / "run");
  fs::create_directories(work / "in");
  fs::create_directories(work / "out");
  work.write("in/t.txt", "Two two");
  EXPECT_EQ(run("1\n2\nc:..\\in\\t.txt\n5\n6\n..\\out\\d.txt\n9\n", work / "run"),
            FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU +
                FAREWELL);
  EXPECT_EQ(work.read("out/d.txt"),
            "< c:..\\in\\t.txt >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   two   2\r\n");
}

using PosixFullDisk = PosixSession;

TEST_F(PosixFullDisk, DictionaryFileThatCannotBeWrittenIsAnErrorNotASuccess) {
  // A short dictionary fails when it is flushed; a long one already while it is written.
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += "word" + std::to_string(i) + "\n";
  for (const std::string& text : {std::string("one"), long_text}) {
    SCOPED_TRACE(text.size());
    work.write("t.txt", text);
    for (const char* name : {"\\dev\\full", "c:\\dev\\full"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(run(std::string("1\n2\nt.txt\n5\n6\n") + name + "\n9\n"),
                FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + WRITE_ERROR +
                    MAIN_MENU + FAREWELL);
    }
  }
}

TEST_F(PosixFullDisk, DictionaryFileThatCannotBeCreatedIsAskedForAgain) {
  work.write("t.txt", "one");
  fs::create_directories(work / "sub");
  EXPECT_EQ(run("1\n2\nt.txt\n5\n6\nsub\nnodir\\d.txt\n\\proc\\d\nd.txt\n9\n"),
            FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME +
                OPEN_FAILED + ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU +
                FAREWELL);
  EXPECT_EQ(work.read("d.txt"), "< t.txt >\r\n<nesortiran>\r\nNo.1\t   one   1\r\n");
}

TEST_F(PosixFullDisk, ReportThatCannotBeWrittenIsAnError) {
  std::string long_text;
  for (int c = 0; c < 256; ++c) long_text += static_cast<char>(c);
  for (const std::string& text : {std::string("aba"), long_text}) {
    SCOPED_TRACE(text.size());
    work.write("t.txt", text);
    fs::remove(work / "kur.c");
    fs::create_symlink("/dev/full", work / "kur.c");
    EXPECT_EQ(run("1\n2\nt.txt\n2\n9\n"), FILE_CHOSEN + MAIN_MENU + WRITE_ERROR + MAIN_MENU + FAREWELL);
  }
}

TEST_F(PosixFullDisk, ReportThatCannotBeCreatedIsAnOpenFailure) {
  work.write("t.txt", "aba");
  fs::create_directory(work / "kur.c");
  EXPECT_EQ(run("1\n2\nt.txt\n2\n9\n"), FILE_CHOSEN + MAIN_MENU + OPEN_FAILED + MAIN_MENU + FAREWELL);
}

// Sessions typed at a terminal, step by step: the test waits for each answer
// before it types on, as a user would.
class PosixTerminal : public PosixSession {
 protected:
  void SetUp() override {
    PosixSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    program.emplace(work.path(), RunningProgram::TERMINAL);
    ASSERT_TRUE(program->started());
  }

  // Types `keys` and waits for `answer`.
  void step(const std::string& keys, const std::string& answer) {
    ASSERT_TRUE(program->type(keys)) << "could not type " << testing::PrintToString(keys);
    ASSERT_TRUE(program->wait_for(answer)) << "after " << testing::PrintToString(keys) << " no "
                                           << testing::PrintToString(answer) << " in "
                                           << testing::PrintToString(program->output());
  }
  void ctrl_d(const std::string& answer) { step("\x04", answer); }

  std::optional<RunningProgram> program;
};

TEST_F(PosixTerminal, CtrlDEndsAKeyboardTextAndTheNextReplyIsCarriedOut) {
  step("", MAIN_MENU);
  step("1\n", INPUT_MENU);
  step("1\n", MAIN_MENU);
  step("3\n", ENTER_TEXT);
  step("one two\n", "");
  step("three\n", "");
  ctrl_d("Dumite sa 3\n" + MAIN_MENU);
  step("4 Hi.\n", ENTER_TEXT);
  step("Yes\n", "");
  ctrl_d("Izrecheniqta sa 2\n" + MAIN_MENU);
  step("2\n", ENTER_TEXT);
  // Ctrl+D after some characters hands them over; at the start of the
  // (now empty) line it ends the text.
  step("ab", "");
  step("\x04", "");
  ctrl_d(MAIN_MENU);
  step("9\n", FAREWELL);
  EXPECT_EQ(program->finish(), 0);
  EXPECT_EQ(program->output(), MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + "Dumite sa 3\n" + MAIN_MENU +
                                   ENTER_TEXT + "Izrecheniqta sa 2\n" + MAIN_MENU + ENTER_TEXT + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("kur.c"),
            "Simvolyt: \r\n  se sreshta 1 pyti\r\n"
            "Simvolyt: a  se sreshta 1 pyti\r\n"
            "Simvolyt: b  se sreshta 1 pyti\r\n");
}

// Ctrl+V, Enter types a CR itself; Ctrl+D after it hands the line over with
// the CR last, and the program cannot yet tell whether an LF follows. The
// Ctrl+D at the start of the next read is then the end of the text, with the
// CR an ordinary byte, and the menu takes the next reply.
TEST_F(PosixTerminal, CtrlDRightAfterATypedCrEndsTheText) {
  const std::string CTRL_V_ENTER = "\x16\r";
  step("", MAIN_MENU);
  step("1\n", INPUT_MENU);
  step("1\n", MAIN_MENU);
  step("2\n", ENTER_TEXT);
  step("ab" + CTRL_V_ENTER, "");
  step("\x04", "");
  ctrl_d(MAIN_MENU);
  // A CR alone, the whole of a line.
  step("3\n", ENTER_TEXT);
  step(CTRL_V_ENTER, "");
  step("\x04", "");
  ctrl_d("Dumite sa 1\n" + MAIN_MENU);
  // A CR, then an LF in a later read: still one line end.
  step("3\n", ENTER_TEXT);
  step("x" + CTRL_V_ENTER, "");
  step("\x04", "");
  step("\ny\n", "");
  ctrl_d("Dumite sa 2\n" + MAIN_MENU);
  step("9\n", FAREWELL);
  EXPECT_EQ(program->finish(), 0);
  EXPECT_EQ(program->output(), MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + MAIN_MENU + ENTER_TEXT +
                                   "Dumite sa 1\n" + MAIN_MENU + ENTER_TEXT + "Dumite sa 2\n" + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("kur.c"),
            "Simvolyt: \r\n  se sreshta 1 pyti\r\n"
            "Simvolyt: \r  se sreshta 1 pyti\r\n"
            "Simvolyt: a  se sreshta 1 pyti\r\n"
            "Simvolyt: b  se sreshta 1 pyti\r\n");
}

TEST_F(PosixTerminal, KeyboardDictionaryEndedWithCtrlDIsSortedAndSaved) {
  step("", MAIN_MENU);
  step("1\n", INPUT_MENU);
  step("1\n", MAIN_MENU);
  // Command 5 drops the rest of its line; the text starts on the next one.
  step("5 these words are dropped\n", ENTER_TEXT);
  step("The cat saw THE dog\n", "");
  ctrl_d(BUILT + MAIN_MENU);
  step("7\n", ALPHA_MENU);
  step("1\n", SORTED_ALPHA_ASCENDING + MAIN_MENU);
  step("8\n", COUNT_MENU);
  step("2\n", SORTED_COUNT_DESCENDING + MAIN_MENU);
  step("6\n", ENTER_SAVE_NAME);
  step("d.txt\n", SAVE_OPENED + SAVED + MAIN_MENU);
  // A new keyboard text replaces the dictionary, unsorted again.
  step("5\n", ENTER_TEXT);
  step("b a\n", "");
  ctrl_d(BUILT + MAIN_MENU);
  step("6\n", ENTER_SAVE_NAME);
  step("e.txt\n", SAVE_OPENED + SAVED + MAIN_MENU);
  step("9\n", FAREWELL);
  EXPECT_EQ(program->finish(), 0);
  EXPECT_EQ(program->output(),
            MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + BUILT + MAIN_MENU + ALPHA_MENU + SORTED_ALPHA_ASCENDING +
                MAIN_MENU + COUNT_MENU + SORTED_COUNT_DESCENDING + MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED +
                MAIN_MENU + ENTER_TEXT + BUILT + MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU +
                FAREWELL);
  EXPECT_EQ(work.read("d.txt"),
            "< klaviatura >\r\n"
            "<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\n"
            "No.1\t   the   2\r\n"
            "No.2\t   cat   1\r\n"
            "No.3\t   dog   1\r\n"
            "No.4\t   saw   1\r\n");
  EXPECT_EQ(work.read("e.txt"),
            "< klaviatura >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   b   1\r\n"
            "No.2\t   a   1\r\n");
}

// A Linux terminal types UTF-8: its capitals fold as UTF-8, and a byte that
// is not UTF-8 makes the whole typed text Windows-1251 again.
TEST_F(PosixTerminal, Utf8TypedAtTheKeyboardIsFoldedAsUtf8) {
  step("", MAIN_MENU);
  step("1\n", INPUT_MENU);
  step("1\n", MAIN_MENU);
  step("3\n", ENTER_TEXT);
  step("Мир и МИР,\n", "");
  step("мир. Дом\n", "");
  ctrl_d("Dumite sa 5\n" + MAIN_MENU);
  step("4\n", ENTER_TEXT);
  step("Мир и МИР,\n", "");
  step("мир. Дом\n", "");
  ctrl_d("Izrecheniqta sa 2\n" + MAIN_MENU);
  step("5\n", ENTER_TEXT);
  step("Мир и МИР,\n", "");
  step("мир. Дом Ёж ёж \U0001F600Я\n", "");
  ctrl_d(BUILT + MAIN_MENU);
  step("7\n", ALPHA_MENU);
  step("1\n", SORTED_ALPHA_ASCENDING + MAIN_MENU);
  step("6\n", ENTER_SAVE_NAME);
  step("d.txt\n", SAVE_OPENED + SAVED + MAIN_MENU);
  // A mark at the start of the text is no part of its first word.
  step("5\n", ENTER_TEXT);
  step("\xEF\xBB\xBFДом дом\n", "");
  ctrl_d(BUILT + MAIN_MENU);
  step("6\n", ENTER_SAVE_NAME);
  step("m.txt\n", SAVE_OPENED + SAVED + MAIN_MENU);
  // An overlong form among six letters: two stray bytes, and the text is
  // still UTF-8; they are a word of their own, not folded.
  step("5\n", ENTER_TEXT);
  step("Мир мир \xC0\x80\n", "");
  ctrl_d(BUILT + MAIN_MENU);
  step("6\n", ENTER_SAVE_NAME);
  step("s.txt\n", SAVE_OPENED + SAVED + MAIN_MENU);
  // As many ill-formed bytes as letters: not UTF-8, and 0xD0 is the
  // capital Р.
  step("5\n", ENTER_TEXT);
  step("Мир мир \xC0\x80\xFF\xFF\xFF\xFF\n", "");
  ctrl_d(BUILT + MAIN_MENU);
  step("6\n", ENTER_SAVE_NAME);
  step("w.txt\n", SAVE_OPENED + SAVED + MAIN_MENU);
  step("9\n", FAREWELL);
  EXPECT_EQ(program->finish(), 0);
  EXPECT_EQ(work.read("d.txt"),
            "< klaviatura >\r\n"
            "<sortiran po vyzhodqsht azbuchen red>\r\n"
            "No.1\t   Ёж   1\r\n"
            "No.2\t   дом   1\r\n"
            "No.3\t   и   1\r\n"
            "No.4\t   мир   3\r\n"
            "No.5\t   ёж   1\r\n"
            "No.6\t   \U0001F600я   1\r\n");
  EXPECT_EQ(work.read("m.txt"),
            "< klaviatura >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   дом   2\r\n");
  EXPECT_EQ(work.read("s.txt"),
            "< klaviatura >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   мир   2\r\n"
            "No.2\t   \xC0\x80   1\r\n");
  EXPECT_EQ(work.read("w.txt"),
            "< klaviatura >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   \xF0\x9C\xF0\xB8\xF1\x80   1\r\n"
            "No.2\t   \xF0\xBC\xF0\xB8\xF1\x80   1\r\n"
            "No.3\t   \xE0\x80\xFF\xFF\xFF\xFF   1\r\n");
}

TEST_F(PosixTerminal, CtrlDAtAMenuIsNoReply) {
  work.write("t.txt", "one two");
  step("", MAIN_MENU);
  ctrl_d(MAIN_MENU);
  step("1\n", INPUT_MENU);
  ctrl_d(INPUT_MENU);
  step("2\n", ENTER_NAME);
  step("t.txt\n", INPUT_OPENED + MAIN_MENU);
  step("5\n", BUILT + MAIN_MENU);
  step("7\n", ALPHA_MENU);
  ctrl_d(ALPHA_MENU);
  step("3\n", BACK_TO_MAIN_MENU + MAIN_MENU);
  step("8\n", COUNT_MENU);
  ctrl_d(COUNT_MENU);
  step("3\n", BACK_TO_MAIN_MENU + MAIN_MENU);
  ctrl_d(MAIN_MENU);
  step("9\n", FAREWELL);
  EXPECT_EQ(program->finish(), 0);
  EXPECT_EQ(program->output(), MAIN_MENU + MAIN_MENU + INPUT_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU +
                                   BUILT + MAIN_MENU + ALPHA_MENU + ALPHA_MENU + BACK_TO_MAIN_MENU + MAIN_MENU +
                                   COUNT_MENU + COUNT_MENU + BACK_TO_MAIN_MENU + MAIN_MENU + MAIN_MENU + FAREWELL);
}

TEST_F(PosixTerminal, CtrlDAtTheNamePromptsGivesUpAndTheProgramGoesOn) {
  work.write("t.txt", "one two");
  step("", MAIN_MENU);
  step("1\n", INPUT_MENU);
  step("2\n", ENTER_NAME);
  step("t.txt\n", INPUT_OPENED + MAIN_MENU);
  step("5\n", BUILT + MAIN_MENU);
  // At the save prompt: nothing is written.
  step("6\n", ENTER_SAVE_NAME);
  ctrl_d(NO_NAME + MAIN_MENU);
  // At the input prompt: no input is chosen, and the dictionary is gone.
  step("1\n", INPUT_MENU);
  step("2\n", ENTER_NAME);
  ctrl_d(NO_NAME + MAIN_MENU);
  step("3\n", NO_INPUT + MAIN_MENU);
  step("1\n", INPUT_MENU);
  step("2\n", ENTER_NAME);
  step("t.txt\n", INPUT_OPENED + MAIN_MENU);
  step("6\n", NO_DICTIONARY + MAIN_MENU);
  step("9\n", FAREWELL);
  EXPECT_EQ(program->finish(), 0);
  EXPECT_EQ(program->output(), MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU + BUILT + MAIN_MENU +
                                   ENTER_SAVE_NAME + NO_NAME + MAIN_MENU + INPUT_MENU + ENTER_NAME + NO_NAME +
                                   MAIN_MENU + NO_INPUT + MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED +
                                   MAIN_MENU + NO_DICTIONARY + MAIN_MENU + FAREWELL);
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1) << "a file was written";
}

}  // namespace
