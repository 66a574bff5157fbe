// read_menu_number and read_menu_reply on arbitrary console bytes: every
// number read is the one a plain reading of the digits gives, what follows it
// stays pending, and a menu on input that ends always comes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/menus.h"
#include "fake_host.h"
#include "reference.h"

namespace {

constexpr std::int64_t INT32_LOW = -2147483648LL;
constexpr std::int64_t INT32_HIGH = 2147483647LL;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads one reply from `text` at `at` the plain way, and checks the program's.
void check_one_reply(Console& console, const std::string& text, std::size_t& at) {
  std::int64_t number = 0;
  MenuRead read = read_menu_number(console, &number);
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  if (at == text.size()) {
    if (read != MENU_INPUT_ENDED) std::abort();
    return;
  }
  bool negative = text[at] == '-';
  if (text[at] == '+' || text[at] == '-') ++at;
  if (at == text.size() || !is_digit(text[at])) {
    if (read != MENU_NOT_A_NUMBER) std::abort();
  } else {
    if (read != MENU_NUMBER) std::abort();
    // The value, saturated far beyond every menu's range.
    std::int64_t value = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
      value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), 100'000'000'000LL);
    }
    if (negative) value = -value;
    bool fits = value >= INT32_LOW && value <= INT32_HIGH;
    if (fits && number != value) std::abort();
    if (!fits && (number >= INT32_LOW && number <= INT32_HIGH)) std::abort();
    if (!fits && (number < 0) != negative) std::abort();
  }
  int pending = console.peek_byte();
  int expected = at < text.size() ? static_cast<unsigned char>(text[at]) : END_OF_TEXT;
  if (pending != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = reference::text_as_read(std::string_view(reinterpret_cast<const char*>(data), size), false);
  {
    // Replies one after another, the rest of each reply's line left pending.
    ScriptedInput in({bytes}, 5);
    StringOutput out;
    Console console(in, false, out);
    std::size_t at = 0;
    for (int replies = 0; replies < 64 && at < text.size(); ++replies) {
      check_one_reply(console, text, at);
      if (at < text.size() && text[at] != '\n' && text[at] != ' ' && text[at] != '\t' && !is_digit(text[at])) {
        // A reply that is not a number leaves its first byte; drop the line.
        console.discard_pending_input();
        std::size_t line_end = text.find('\n', at);
        at = line_end == std::string::npos ? text.size() : line_end + 1;
      }
    }
  }
  {
    // A menu read from input that ends returns, with a reply in range or 0.
    ScriptedInput in({bytes}, 3);
    StringOutput out;
    Console console(in, false, out);
    for (;;) {
      int reply = read_menu_reply(console, "menu\n", 9);
      if (reply < 0 || reply > 9) std::abort();
      if (reply == 0) break;
    }
    if (!console.closed()) std::abort();
  }
  return 0;
}
