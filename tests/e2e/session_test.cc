// Whole sessions piped into the real program: the menus, the choice of input,
// the counts and the character report, compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pipe_test.h"
#include "texts.h"

using namespace text;
using namespace std::string_literals;

namespace {

class PipeSession : public PipeTest {};

TEST_F(PipeSession, EndOfInputAtTheMenuEndsTheProgramWithTheFarewell) {
  work.write("book.txt", "The cat saw the dog.\n");
  const std::string input = "1\n2\nbook.txt\n3\n";
  const std::string expected = FILE_CHOSEN + MAIN_MENU + "Dumite sa 5\n" + MAIN_MENU + FAREWELL;
  for (StandardInput kind : {StandardInput::PIPE, StandardInput::REGULAR_FILE}) {
    SCOPED_TRACE(kind == StandardInput::PIPE ? "input through a pipe" : "input from a file");
    ProgramResult result = run_program(work.path(), input, kind);
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.exit_status, 0);
  }
}

TEST_F(PipeSession, EmptyInputShowsTheMenuOnceAndSaysFarewell) {
  EXPECT_EQ(run(""), MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("9\n"), MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("9"), MAIN_MENU + FAREWELL);
}

TEST_F(PipeSession, MainMenuRepliesOutsideOneToNineShowTheMenuAgain) {
  struct Case {
    std::string reply;
    std::string shown;  // between the first menu and the farewell of the final "9"
  };
  const Case cases[] = {
      {"0\n", MAIN_MENU},
      {"10\n", MAIN_MENU},
      {"-3\n", MAIN_MENU},
      {"-0\n", MAIN_MENU},
      {"x\n", MAIN_MENU},
      {"-\n", MAIN_MENU},
      {"+ 3\n", MAIN_MENU},  // the digits must follow the sign at once
      {"2147483647\n", MAIN_MENU},
      {"2147483648\n", MAIN_MENU},
      {"-2147483648\n", MAIN_MENU},
      {"4294967297\n", MAIN_MENU},  // 2^32 + 1 must not wrap to 1
      {"4294967299\n", MAIN_MENU},  // 2^32 + 3 must not wrap to 3
      {"99999999999999999999999999\n", MAIN_MENU},
      {"\n", ""},                // an empty line is no reply and shows nothing
      {" \t \n\n\t\n", ""},      // nor do blank lines
      {"+3\n", NO_INPUT + MAIN_MENU},
      {"0003\n", NO_INPUT + MAIN_MENU},
      {"  \t4\n", NO_INPUT + MAIN_MENU},
      {"5abc\n", NO_INPUT + MAIN_MENU},  // the reply is 5, the rest of the line is dropped
      {"3 9\n", NO_INPUT + MAIN_MENU},   // the 9 on the reply's line is not a second reply
      {"\r\n3\r\n", NO_INPUT + MAIN_MENU},
      {"\xff\n", MAIN_MENU},  // 0xFF is a character like any other, not an end
      {"\0\n"s, MAIN_MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reply));
    EXPECT_EQ(run(c.reply + "9\n"), MAIN_MENU + c.shown + FAREWELL);
  }
}

TEST_F(PipeSession, CommandsTwoToEightNeedAChosenInput) {
  std::string expected = MAIN_MENU;
  for (int command = 2; command <= 8; ++command) expected += NO_INPUT + MAIN_MENU;
  EXPECT_EQ(run("2\n3\n4\n5\n6\n7\n8\n9\n"), expected + FAREWELL);
}

TEST_F(PipeSession, CommandsSixToEightNeedADictionary) {
  work.write("t.txt", "one two");
  std::string expected = FILE_CHOSEN + MAIN_MENU;
  for (int command = 6; command <= 8; ++command) expected += NO_DICTIONARY + MAIN_MENU;
  EXPECT_EQ(run("1\n2\nt.txt\n6\n7\n8\n9\n"), expected + FAREWELL);
}

TEST_F(PipeSession, InputMenuRepliesOutsideOneToThreeShowTheInputMenuAgain) {
  EXPECT_EQ(run("1\n0\n4\nq\n-1\n4294967298\n\n3\n9\n"),
            MAIN_MENU + INPUT_MENU + INPUT_MENU + INPUT_MENU + INPUT_MENU + INPUT_MENU + INPUT_MENU +
                BACK_TO_MAIN_MENU + MAIN_MENU + FAREWELL);
}

TEST_F(PipeSession, InputMenuReplyThreeLeavesNoInputChosen) {
  work.write("t.txt", "one two");
  EXPECT_EQ(run("1\n3\n3\n9\n"), MAIN_MENU + INPUT_MENU + BACK_TO_MAIN_MENU + MAIN_MENU + NO_INPUT + MAIN_MENU + FAREWELL);
  // Also after a file was chosen: it is no longer the input.
  EXPECT_EQ(run("1\n2\nt.txt\n1\n3\n3\n9\n"),
            FILE_CHOSEN + MAIN_MENU + INPUT_MENU + BACK_TO_MAIN_MENU + MAIN_MENU + NO_INPUT + MAIN_MENU + FAREWELL);
}

TEST_F(PipeSession, EndOfInputAtTheInputMenuEndsTheProgram) {
  EXPECT_EQ(run("1\n"), MAIN_MENU + INPUT_MENU + FAREWELL);
  EXPECT_EQ(run("1\nx\n"), MAIN_MENU + INPUT_MENU + INPUT_MENU + FAREWELL);
}

TEST_F(PipeSession, BadFileNamesAreAnsweredAndAskedForAgain) {
  work.write("t.txt", "one two three");
  std::filesystem::create_directory(work / "sub");
  const std::string fifty(50, 'd');
  struct Case {
    std::string line;
    std::string answer;
  };
  const Case cases[] = {
      {"", EMPTY_NAME},
      {"   \t", EMPTY_NAME},
      {std::string(150, ' '), EMPTY_NAME},
      {"a b", INVALID_NAME},
      {"a/b", INVALID_NAME},
      {" t.txt", INVALID_NAME},
      {"c:", INVALID_NAME},
      {"x:y", INVALID_NAME},
      {"name.", INVALID_NAME},
      {"t.txt.txt", INVALID_NAME},
      {"file.abcde", INVALID_NAME},
      {"_", INVALID_NAME},
      {"abcdefghijklmnop", INVALID_NAME},  // 16 characters before the line end
      {"\xff", INVALID_NAME},
      {"a\0b"s, INVALID_NAME},
      // A name the rules accept but that does not fit in 99 characters.
      {fifty + "\\" + fifty + "\\t.txt", INVALID_NAME},
      {"missing.txt", OPEN_FAILED},
      {"sub", OPEN_FAILED},  // a directory is not a file that opens
      {"abcdefghijklmno", OPEN_FAILED},  // 15 characters are allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(run("1\n2\n" + c.line + "\nt.txt\n3\n9\n"),
              MAIN_MENU + INPUT_MENU + ENTER_NAME + c.answer + ENTER_NAME + INPUT_OPENED + MAIN_MENU +
                  "Dumite sa 3\n" + MAIN_MENU + FAREWELL);
  }
}

// The reply's line, not the next one, is dropped before the name is read.
TEST_F(PipeSession, TheRestOfTheInputMenuReplyIsNotAName) {
  work.write("t.txt", "one two three");
  EXPECT_EQ(run("1\n2 t.txt\nt.txt\n3\n9\n"), FILE_CHOSEN + MAIN_MENU + "Dumite sa 3\n" + MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("1\n2 t.txt\n"), MAIN_MENU + INPUT_MENU + ENTER_NAME + NO_NAME + MAIN_MENU + FAREWELL);
}

// A name of 99 characters fills the name buffer with its terminator.
TEST_F(PipeSession, NamesOfNinetyNineCharactersFitAndLongerOnesDoNot) {
  const std::string directory = std::string(46, 'd') + "/" + std::string(46, 'e');
  std::filesystem::create_directories(work / directory);
  work.write(directory + "/t.txt", "one two three");
  work.write(directory + "/tt.txt", "one two three");
  const std::string typed = std::string(46, 'd') + "\\" + std::string(46, 'e') + "\\";
  EXPECT_EQ(run("1\n2\n" + typed + "t.txt\n3\n9\n"),
            FILE_CHOSEN + MAIN_MENU + "Dumite sa 3\n" + MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("1\n2\n" + typed + "tt.txt\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + INVALID_NAME + ENTER_NAME + NO_NAME + MAIN_MENU + FAREWELL);
}

TEST_F(PipeSession, NamesWithDotComponentsOpenTheirFile) {
  work.write("t.txt", "one two three");
  work.write("__t.txt", "one two three");
  std::filesystem::create_directory(work / "sub");
  for (const char* name : {".\\t.txt", "sub\\..\\t.txt", "__t.txt", "sub\\..\\.\\__t.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run(std::string("1\n2\n") + name + "\n3\n9\n"),
              FILE_CHOSEN + MAIN_MENU + "Dumite sa 3\n" + MAIN_MENU + FAREWELL);
  }
}

TEST_F(PipeSession, EndOfInputAtTheNamePromptGivesUpTheChoice) {
  work.write("t.txt", "one two three");
  const std::string gave_up = NO_NAME + MAIN_MENU + FAREWELL;
  EXPECT_EQ(run("1\n2\n"), MAIN_MENU + INPUT_MENU + ENTER_NAME + gave_up);
  // A name without its line end is no name.
  EXPECT_EQ(run("1\n2\nt.txt"), MAIN_MENU + INPUT_MENU + ENTER_NAME + gave_up);
  // A character that already broke the rules makes the line invalid first.
  EXPECT_EQ(run("1\n2\na b"), MAIN_MENU + INPUT_MENU + ENTER_NAME + INVALID_NAME + ENTER_NAME + gave_up);
  EXPECT_EQ(run("1\n2\nmissing.txt\n"),
            MAIN_MENU + INPUT_MENU + ENTER_NAME + OPEN_FAILED + ENTER_NAME + gave_up);
}

TEST_F(PipeSession, WordsAndSentencesOfAFile) {
  struct Case {
    std::string text;
    int words;
    int sentences;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"Hello world.", 2, 1},
      {"Hello world.\n", 2, 1},                           // a line end after the last full stop is no sentence
      {"One.\n", 1, 1},
      {"\n \n\t\n", 0, 0},
      {"Wait . . . no.", 2, 2},                          // a sentence needs a word byte
      {"(Hi.)", 1, 1},
      {"\xEF\xBB\xBFHello world.\n", 2, 1},             // a byte-order mark is no word byte
      {"\xEF\xBB\xBF", 0, 0},
      {"\xEF\xBB\xBF\r\n", 0, 0},
      {"a,b", 2, 1},
      {"...", 0, 0},
      {"Hi!? Yes", 2, 2},
      {"Mr. Smith: hi", 3, 3},
      {"ends with a word", 4, 1},
      {"(a)[b]{c};d/e\\f\tg", 7, 1},
      {"don't re-use \"it\"", 3, 1},
      {"x\xff" "y z\xff"s, 2, 1},         // 0xFF is part of a word, not an end
      {"\0\0 a\0b"s, 2, 1},               // so is the zero byte
      {"a \r\n b", 2, 1},                                // CR LF is one line end
      {"a\rb", 1, 1},                                    // a lone CR is part of a word
      {"a\r", 1, 1},
      {"one two\x1a three four. five", 2, 1},            // 0x1A ends the text
      {"end.\x1a more", 1, 1},
      {"\x1a", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    work.write("t.txt", c.text);
    EXPECT_EQ(run("1\n2\nt.txt\n3\n4\n9\n"),
              FILE_CHOSEN + MAIN_MENU + "Dumite sa " + std::to_string(c.words) + "\n" + MAIN_MENU +
                  "Izrecheniqta sa " + std::to_string(c.sentences) + "\n" + MAIN_MENU + FAREWELL);
  }
}

TEST_F(PipeSession, CharacterReportOfAFile) {
  struct Case {
    std::string text;
    std::string report;
  };
  const Case cases[] = {
      {"", ""},
      {"aba",
       "Simvolyt: a  se sreshta 2 pyti\r\n"
       "Simvolyt: b  se sreshta 1 pyti\r\n"},
      // CR LF is read as one line end, written back as CR LF inside its line;
      // a lone CR is an ordinary byte; 0x1A ends the text.
      {"x\r\ny\rz\n\x1aqq",
       "Simvolyt: \r\n  se sreshta 2 pyti\r\n"
       "Simvolyt: \r  se sreshta 1 pyti\r\n"
       "Simvolyt: x  se sreshta 1 pyti\r\n"
       "Simvolyt: y  se sreshta 1 pyti\r\n"
       "Simvolyt: z  se sreshta 1 pyti\r\n"},
      // Every byte is written as itself, the zero byte and bytes above 127 too.
      {"\xff\t\x80\0 \xc0\xff!"s,
       "Simvolyt: \0  se sreshta 1 pyti\r\n"s +
           "Simvolyt: \t  se sreshta 1 pyti\r\n"
           "Simvolyt:    se sreshta 1 pyti\r\n"
           "Simvolyt: !  se sreshta 1 pyti\r\n"
           "Simvolyt: \x80  se sreshta 1 pyti\r\n"
           "Simvolyt: \xc0  se sreshta 1 pyti\r\n"
           "Simvolyt: \xff  se sreshta 2 pyti\r\n"},
      {std::string(1000, 'w') + "\n\n",
       "Simvolyt: \r\n  se sreshta 2 pyti\r\n"
       "Simvolyt: w  se sreshta 1000 pyti\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    work.write("t.txt", c.text);
    write_file(report_path(work), "an earlier report, to be replaced\r\n");
    // The command shows nothing of its own.
    EXPECT_EQ(run("1\n2\nt.txt\n2\n9\n"), FILE_CHOSEN + MAIN_MENU + MAIN_MENU + FAREWELL);
    EXPECT_EQ(read_file(report_path(work)), c.report);
  }
}

TEST_F(PipeSession, KeyboardTextIsTheRestOfTheMenuLineAndWhatFollows) {
  struct Case {
    std::string input;  // after choosing the keyboard
    std::string shown;  // after the keyboard was chosen, up to the farewell
  };
  const Case cases[] = {
      {"3 one two\nthree", ENTER_TEXT + "Dumite sa 3\n" + MAIN_MENU},
      {"3\n", ENTER_TEXT + "Dumite sa 0\n" + MAIN_MENU},
      {"3", ENTER_TEXT + "Dumite sa 0\n" + MAIN_MENU},
      {"3 a \r\n b\r\n", ENTER_TEXT + "Dumite sa 2\n" + MAIN_MENU},  // CR LF is one line end here too
      {"3\x1a x", ENTER_TEXT + "Dumite sa 2\n" + MAIN_MENU},         // 0x1A ends only a file's text
      {"4\n", ENTER_TEXT + "Izrecheniqta sa 0\n" + MAIN_MENU},      // the reply's line end is no sentence
      {"4 Hi. Yes", ENTER_TEXT + "Izrecheniqta sa 2\n" + MAIN_MENU},
      {"4.\nOne. Two?\n", ENTER_TEXT + "Izrecheniqta sa 2\n" + MAIN_MENU},
      {"5abc\nthe cat the\n", ENTER_TEXT + BUILT + MAIN_MENU},
      {"2\n", ENTER_TEXT + MAIN_MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(run("1\n1\n" + c.input), KEYBOARD_CHOSEN + MAIN_MENU + c.shown + FAREWELL);
  }
}

TEST_F(PipeSession, CharacterReportOfAKeyboardText) {
  struct Case {
    std::string input;  // after choosing the keyboard
    std::string report;
  };
  const Case cases[] = {
      // The reply's line end is the text's first byte.
      {"2\nab\n",
       "Simvolyt: \r\n  se sreshta 2 pyti\r\n"
       "Simvolyt: a  se sreshta 1 pyti\r\n"
       "Simvolyt: b  se sreshta 1 pyti\r\n"},
      {"2\r\nab\r\n",
       "Simvolyt: \r\n  se sreshta 2 pyti\r\n"
       "Simvolyt: a  se sreshta 1 pyti\r\n"
       "Simvolyt: b  se sreshta 1 pyti\r\n"},
      {"2b\x1a\xff",
       "Simvolyt: \x1a  se sreshta 1 pyti\r\n"
       "Simvolyt: b  se sreshta 1 pyti\r\n"
       "Simvolyt: \xff  se sreshta 1 pyti\r\n"},
      // A CR that ends the input has no LF to pair with: it is a byte of the text.
      {"2a\r",
       "Simvolyt: \r  se sreshta 1 pyti\r\n"
       "Simvolyt: a  se sreshta 1 pyti\r\n"},
      {"2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    write_file(report_path(work), "an earlier report, to be replaced\r\n");
    EXPECT_EQ(run("1\n1\n" + c.input), KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + MAIN_MENU + FAREWELL);
    EXPECT_EQ(read_file(report_path(work)), c.report);
  }
}

// The input file can vanish while the program waits at its menu.
TEST_F(PipeSession, InputFileGoneAfterItWasChosen) {
  for (bool replaced_by_directory : {false, true}) {
    SCOPED_TRACE(replaced_by_directory ? "replaced by a directory" : "removed");
    work.write("t.txt", "one two three");
    std::filesystem::remove(report_path(work));
    RunningProgram program(work.path(), RunningProgram::PIPES);
    ASSERT_TRUE(program.type("1\n2\nt.txt\n"));
    ASSERT_TRUE(program.wait_for(INPUT_OPENED + MAIN_MENU)) << program.output();
    std::filesystem::remove(work / "t.txt");
    if (replaced_by_directory) std::filesystem::create_directory(work / "t.txt");
    ASSERT_TRUE(program.type("3\n4\n2\n5\n6\n9\n"));
    EXPECT_EQ(program.finish(), 0);
    EXPECT_EQ(program.output(), FILE_CHOSEN + MAIN_MENU + OPEN_FAILED + MAIN_MENU + OPEN_FAILED + MAIN_MENU +
                                    OPEN_FAILED + MAIN_MENU + OPEN_FAILED + NO_DICTIONARY + MAIN_MENU +
                                    NO_DICTIONARY + MAIN_MENU + FAREWELL);
    EXPECT_FALSE(read_file(report_path(work)).has_value()) << "a report was written";
    std::filesystem::remove_all(work / "t.txt");
  }
}

// Nobody reads the program's output any more: it must end, and say by its
// exit status that something went wrong, rather than run on.
TEST_F(PipeSession, OutputNobodyReadsEndsTheProgramWithAFailure) {
  RunningProgram program(work.path(), RunningProgram::PIPES);
  program.close_output();
  std::string replies;
  for (int i = 0; i < 2000; ++i) replies += "x\n";
  program.type(replies);  // may stop early: the program is gone
  int status = program.finish();
  EXPECT_NE(status, STATUS_TIMED_OUT);
  EXPECT_NE(status, 0);
}

}  // namespace
