#include "console/menus.h"

#include "console/console.h"

namespace {
bool is_blank_or_line_end(int c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
}  // namespace

MenuRead read_menu_number(Console& console, std::int64_t* number) {
  int c = console.peek_byte();
  while (is_blank_or_line_end(c)) {
    console.read_byte();
    c = console.peek_byte();
  }
  if (c == END_OF_TEXT) {
    console.read_byte();
    return MENU_INPUT_ENDED;
  }
  bool negative = c == '-';
  if (c == '+' || c == '-') {
    console.read_byte();
    c = console.peek_byte();
  }
  if (!is_digit(c)) return MENU_NOT_A_NUMBER;
  // Past ten digits the value is out of every menu's range whatever follows.
  constexpr std::int64_t BEYOND_ANY_REPLY = 10'000'000'000;
  std::int64_t value = 0;
  while (is_digit(c)) {
    console.read_byte();
    if (value < BEYOND_ANY_REPLY) value = value * 10 + (c - '0');
    c = console.peek_byte();
  }
  *number = negative ? -value : value;
  return MENU_NUMBER;
}

int read_menu_reply(Console& console, std::string_view menu, int last) {
  for (;;) {
    console.print(menu);
    console.discard_pending_input();
    std::int64_t reply = 0;
    MenuRead read = read_menu_number(console, &reply);
    // Once the screen cannot be written, no reply is taken: the user cannot
    // see what it would answer, and the program would run on unseen.
    if (console.output_failed()) return 0;
    if (read == MENU_NUMBER && reply >= 1 && reply <= last) return static_cast<int>(reply);
    if (console.closed()) return 0;
  }
}
