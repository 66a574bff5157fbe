/*
 * Runs the whole menu loop on a fake host and checks what it shows, letter for letter, so an
 * extra, missing or reordered message fails a test. The typed input is given as a list of pieces;
 * on a terminal an empty piece is the end-of-input key, after which further pieces can still be
 * read. Most tests compare the transcript that run_session_on returns. Tests that need the exit
 * status, a full output or a preset state build a Console and a Session themselves and call
 * run_session.
 */
#include "console/main_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/texts.h"
#include "console/dos_names.h"
#include "fake_host.h"

namespace {

using text::ENTER_NAME;
using text::FAREWELL;
using text::INPUT_MENU;
using text::NO_DICTIONARY;
using text::NO_INPUT;
const std::string& MENU = text::MAIN_MENU;
const std::string& OPENED = text::INPUT_OPENED;

std::string session(const std::string& input, FakeHost* host = nullptr) {
  FakeHost own({input});
  FakeHost& h = host != nullptr ? *host : own;
  return run_session_on(h);
}

// The default text has three words, which is where the expected "Dumite sa 3" comes from; the
// default name is the one the tests type at the name prompt.
FakeHost host_with_file(const std::string& input, const std::string& name = "a.txt",
                        const std::string& content = "one two. two\n") {
  FakeHost host({input});
  host.files[name] = content;
  return host;
}

// Commands 6 to 8 lack a dictionary here too, but can_run looks at the input first, so they also
// answer NO_INPUT.
TEST(MainLoop, CommandsBeforeAnInputIsChosenSayNoInputAndNothingElse) {
  for (char command = '2'; command <= '8'; ++command) {
    EXPECT_EQ(session(std::string(1, command) + "\n9\n"), MENU + NO_INPUT + MENU + FAREWELL) << command;
  }
}

TEST(MainLoop, DictionaryCommandsWithoutADictionarySaySo) {
  for (char command : {'6', '7', '8'}) {
    FakeHost host = host_with_file(std::string("1\n2\na.txt\n") + command + "\n9\n");
    EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + ENTER_NAME + OPENED + MENU + NO_DICTIONARY + MENU + FAREWELL)
        << command;
  }
}

TEST(MainLoop, RepliesOutOfRangeShowTheMenuAgain) {
  // Six menus for eight lines: 0, 10, -3, q and 99999999999 each bring the menu back, while the
  // empty and the blank line are skipped inside one read and bring none.
  EXPECT_EQ(session("0\n10\n-3\nq\n\n  \n99999999999\n9\n"),
            MENU + MENU + MENU + MENU + MENU + MENU + FAREWELL);
  // 5abc is the reply 5; the rest of its line is dropped by the next menu.
  FakeHost host = host_with_file("1\n2\na.txt\n3abc\n9\n");
  EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + ENTER_NAME + OPENED + MENU + "Dumite sa 3\n" + MENU + FAREWELL);
}

TEST(MainLoop, TheEndOfAPipedInputEndsTheProgramLikeCommand9) {
  EXPECT_EQ(session(""), MENU + FAREWELL);
  // The input ends at the submenu, so choose_input returns false and the farewell follows without
  // another main menu.
  EXPECT_EQ(session("1\n"), MENU + INPUT_MENU + FAREWELL);
  FakeHost host = host_with_file("1\n2\na.txt\n3\n");
  EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + ENTER_NAME + OPENED + MENU + "Dumite sa 3\n" + MENU + FAREWELL);
}

TEST(MainLoop, OnATerminalTheEndOfInputKeyAtAMenuIsNoReply) {
  FakeHost host({"", "9\n"}, /*terminal=*/true);
  // Both menus come from one read_menu_reply call: the end-of-input key does not close a terminal,
  // so the call shows the menu again and then reads 9.
  EXPECT_EQ(run_session_on(host), MENU + MENU + FAREWELL);
}

TEST(MainLoop, AnOutputThatCannotBeWrittenEndsTheProgramWithAFailure) {
  FakeHost host({"0\n0\n0\n0\n"});
  host.console_out().full = true;
  Console console(host.console_input(), false, host.console_output());
  Session s(host, console);
  // The zeros are no valid replies, so no command is chosen; the loop ends because read_menu_reply
  // returns 0 once output has failed, and run_session turns that failure into status 1.
  EXPECT_EQ(run_session(s), 1);
}

TEST(ChooseInput, NamesAreAskedForUntilAFileOpens) {
  FakeHost host = host_with_file("1\n2\n\n   \na b\nmissing.txt\nc:\\a.txt\na.txt\n9\n");
  // The checker stops at the blank in "a b", and ask_for_file_name drops the rest of that line so
  // that "b" is not taken as the next name. c:\a.txt is a valid name, but the host knows the file
  // only as a.txt, so it fails at opening.
  EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + ENTER_NAME + "Prazen string\n\n" + ENTER_NAME +
                                      "Prazen string\n\n" + ENTER_NAME + "Nevalidno ime na fail\n\n" + ENTER_NAME +
                                      "Neuspeshno otvarqne na faila\n" + ENTER_NAME + "Neuspeshno otvarqne na faila\n" +
                                      ENTER_NAME + OPENED + MENU + FAREWELL);
}

TEST(ChooseInput, TheEndOfInputAtTheNamePromptLeavesNoInput) {
  // The keyboard dictionary built first is gone after the file choice.
  FakeHost host({"1\n1\n5\nsome words\n", "", "1\n2\n", "", "6\n9\n"}, /*terminal=*/true);
  // Unlike an ended submenu, an ended name prompt does not end the program: choose_input sets
  // INPUT_NONE and returns true. Command 6 then stops at the missing input, before the dictionary
  // is looked at.
  EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + MENU + "Vyvedete tekst:\n" + "Rechnikyt e syzdaden\n" + MENU +
                                      INPUT_MENU + ENTER_NAME +
                                      "Ne e vyvedeno ime za vhodqsht fail.Vryshtane kym osnovnoto menu\n" + MENU +
                                      NO_INPUT + MENU + FAREWELL);
}

TEST(ChooseInput, SubmenuRepliesOutOfRangeShowTheSubmenuAgainAndChangeNothing) {
  // A dictionary is built; a letter, 0 and 4 at the submenu neither release it nor repeat the choice.
  FakeHost host = host_with_file("1\n2\na.txt\n5\n1\nx\n0\n4\n3\n1\n2\na.txt\n6\n9\n");
  // The submenu appears four times, for x, 0, 4 and the accepted 3. The dictionary goes only with
  // the later reply 2, which releases it before asking for a name.
  EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + ENTER_NAME + OPENED + MENU + "Rechnikyt e syzdaden\n" + MENU +
                                      INPUT_MENU + INPUT_MENU + INPUT_MENU + INPUT_MENU +
                                      "Vryshtane kym glavnoto menu\n" + MENU + INPUT_MENU + ENTER_NAME + OPENED +
                                      MENU + NO_DICTIONARY + MENU + FAREWELL);
}

TEST(ChooseInput, Reply3LeavesNoInputButKeepsTheDictionaryUntilTheNextChoice) {
  FakeHost host = host_with_file("1\n2\na.txt\n5\n1\n3\n3\n6\n9\n");
  // After the submenu's 3, the next 3 is the word count and 6 the save; both meet INPUT_NONE
  // first.
  EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + ENTER_NAME + OPENED + MENU + "Rechnikyt e syzdaden\n" + MENU +
                                      INPUT_MENU + "Vryshtane kym glavnoto menu\n" + MENU + NO_INPUT + MENU +
                                      NO_INPUT + MENU + FAREWELL);
}

TEST(ChooseInput, KeyboardTwiceReleasesTheDictionaryAndPrintsNothing) {
  FakeHost host({"1\n1\n5\nx\n", "", "1\n1\n1\n1\n6\n9\n"}, /*terminal=*/true);
  // The input is still the keyboard after the repeated choices, so command 6 passes the input
  // check and reports the missing dictionary instead.
  EXPECT_EQ(run_session_on(host), MENU + INPUT_MENU + MENU + "Vyvedete tekst:\nRechnikyt e syzdaden\n" + MENU +
                                      INPUT_MENU + MENU + INPUT_MENU + MENU + NO_DICTIONARY + MENU + FAREWELL);
}

TEST(TextSource, AFileThatNoLongerOpensIsReportedAndNothingIsDone) {
  // a.txt was chosen at command 1 and has been removed since.
  FakeHost host({"3\n4\n2\n5\n9\n"});
  Console console(host.console_input(), false, host.console_output());
  Session s(host, console);
  // Setting the state by hand skips command 1, which would have refused a name that does not open.
  s.state.input_mode = INPUT_FILE;
  std::snprintf(s.state.input_name, sizeof s.state.input_name, "a.txt");
  run_session(s);
  const std::string FAILED = "Neuspeshno otvarqne na faila\n";
  // Commands 3, 4 and 2 stop after the failed opening; command 5 also says that there is no
  // dictionary.
  EXPECT_EQ(host.shown(), MENU + FAILED + MENU + FAILED + MENU + FAILED + MENU + FAILED + NO_DICTIONARY + MENU + FAREWELL);
  // Command 2 must leave no report behind when its text cannot be opened.
  EXPECT_EQ(host.written(REPORT_DOS_NAME), "<none>");
}

}  // namespace
