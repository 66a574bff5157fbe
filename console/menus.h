// The numbered menus: a menu is shown, the rest of the last reply's line is
// dropped, and a number is read; a reply that is no number in range shows the
// menu again.
#pragma once

#include <cstdint>
#include <string_view>

class Console;

/// What read_menu_number found.
enum MenuRead {
  MENU_NUMBER = 0,       // a number; it stays pending input after its digits
  MENU_NOT_A_NUMBER = 1, // the reply does not start with a number
  MENU_INPUT_ENDED = 2,  // input ended before a reply
};

/// Skips blanks, tabs and line ends, then reads an optional sign and decimal
/// digits. Digits beyond what fits a signed 32-bit number keep being consumed
/// and leave `number` outside that range.
MenuRead read_menu_number(Console& console, std::int64_t* number);

/// Shows `menu` and reads a reply from 1 to `last`, showing the menu again
/// after every missing or out-of-range reply; returns the reply, or 0 when no
/// reply can ever come.
int read_menu_reply(Console& console, std::string_view menu, int last);
