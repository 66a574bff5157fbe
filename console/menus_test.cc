/*
 * Tests menu input at two levels on an in-memory console. read_menu_number is checked by a table
 * giving the verdict, the number and the first byte left unread; read_menu_reply is checked by its
 * result and by how often the menu was shown, counted in the output after a flush.
 */
#include "console/menus.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "fake_host.h"

namespace {

struct MenuCase {
  std::string input;
  MenuRead expected;
  std::int64_t number;   // when a number is read
  int next_byte;         // what is left pending afterwards
};

class MenuNumbers : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuNumbers, AreReadUpToTheFirstOtherCharacter) {
  const MenuCase& c = GetParam();
  ScriptedInput in({c.input});
  StringOutput out;
  Console console(in, false, out);
  // No row expects -999, so a number that was never stored would be noticed.
  std::int64_t number = -999;
  EXPECT_EQ(read_menu_number(console, &number), c.expected) << "input: " << c.input;
  if (c.expected == MENU_NUMBER) {
    EXPECT_EQ(number, c.number) << "input: " << c.input;
  }
  // When the input has ended there is no byte left to compare, and the 0 in those rows is only a
  // filler.
  if (c.expected != MENU_INPUT_ENDED) {
    EXPECT_EQ(console.peek_byte(), c.next_byte) << "input: " << c.input;
  }
}

// A sign is consumed even when no digit follows, so +x leaves x pending. In the row of nines, ten
// digits give 9,999,999,999, still below the cap of 10,000,000,000, so an eleventh is added; after
// that digits are consumed without changing the value.
INSTANTIATE_TEST_SUITE_P(
    Replies, MenuNumbers,
    testing::Values(MenuCase{"5\n", MENU_NUMBER, 5, '\n'}, MenuCase{"5abc\n", MENU_NUMBER, 5, 'a'},
                    MenuCase{"+3\n", MENU_NUMBER, 3, '\n'}, MenuCase{"-3\n", MENU_NUMBER, -3, '\n'},
                    MenuCase{"0\n", MENU_NUMBER, 0, '\n'}, MenuCase{"10\n", MENU_NUMBER, 10, '\n'},
                    MenuCase{"007 8\n", MENU_NUMBER, 7, ' '}, MenuCase{"a\n", MENU_NOT_A_NUMBER, 0, 'a'},
                    MenuCase{"+x\n", MENU_NOT_A_NUMBER, 0, 'x'}, MenuCase{"- 1\n", MENU_NOT_A_NUMBER, 0, ' '},
                    // Blanks, tabs and empty lines come before the reply.
                    MenuCase{"\n\n \t 4\n", MENU_NUMBER, 4, '\n'}, MenuCase{"\r\n2\n", MENU_NUMBER, 2, '\n'},
                    MenuCase{"\r2\n", MENU_NOT_A_NUMBER, 0, '\r'},
                    // Digits that do not fit 32 bits are consumed and out of every range.
                    MenuCase{"2147483648\n", MENU_NUMBER, 2147483648LL, '\n'},
                    MenuCase{"99999999999999999999999999x", MENU_NUMBER, 99'999'999'999LL, 'x'},
                    MenuCase{"", MENU_INPUT_ENDED, 0, 0}, MenuCase{"  \n\n", MENU_INPUT_ENDED, 0, 0}));

// Cut to 32 bits, both 4294967297 and -4294967295 would become 1, a valid reply to any menu.
TEST(MenuNumbers, OverflowingRepliesAreNeverInRange) {
  for (const char* reply : {"4294967297\n", "-4294967295\n", "99999999999999999999\n"}) {
    ScriptedInput in({reply});
    StringOutput out;
    Console console(in, false, out);
    std::int64_t number = 0;
    ASSERT_EQ(read_menu_number(console, &number), MENU_NUMBER);
    EXPECT_TRUE(number < -2147483648LL || number > 2147483647LL) << reply;
  }
}

TEST(MenuReply, ShowsTheMenuAgainUntilAReplyIsInRange) {
  ScriptedInput in({"0\n4\n-3\nx\n\n   \n2147483649\n2junk\n"});
  StringOutput out;
  Console console(in, false, out);
  EXPECT_EQ(read_menu_reply(console, "M\n", 3), 2);
  // 0, 4, -3, x, 2147483649 and then 2: six showings. Empty and blank lines show nothing.
  console.flush();
  EXPECT_EQ(out.text, "M\nM\nM\nM\nM\nM\n");
}

// 7 is out of range, so the menu is shown a second time, and there the piped input turns out to be
// closed.
TEST(MenuReply, GivesUpWhenNoReplyCanCome) {
  ScriptedInput in({"7\n"});
  StringOutput out;
  Console console(in, false, out);
  EXPECT_EQ(read_menu_reply(console, "M\n", 3), 0);
  console.flush();
  EXPECT_EQ(out.text, "M\nM\n");
}

// Each empty string is one press of the key and costs one showing; the third showing gets the 1.
TEST(MenuReply, OnATerminalTheEndOfInputKeyIsNoReply) {
  ScriptedInput in({"", "", "1\n"});
  StringOutput out;
  Console console(in, true, out);
  EXPECT_EQ(read_menu_reply(console, "M\n", 3), 1);
  console.flush();
  EXPECT_EQ(out.text, "M\nM\nM\n");
}

}  // namespace
