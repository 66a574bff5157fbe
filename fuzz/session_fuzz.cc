// Whole sessions: arbitrary bytes typed or piped into the program. Whatever
// they are, the session ends (at the end of input at the latest) with the
// farewell, and nothing crashes, leaks or trips a sanitizer.
//
// The first byte chooses the console: a pipe, or a terminal on which each 0x04
// byte is the end-of-input key and, once everything is typed, the terminal
// fails (a terminal that never fails would wait for the keyboard forever).
// Its next bits choose a build allocation to fail, and a read error in the
// input file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/main_loop.h"
#include "console/program_state.h"
#include "e2e/texts.h"
#include "fake_host.h"

namespace {

using text::FAREWELL;

std::vector<std::string> split_at_ctrl_d(std::string_view typed) {
  std::vector<std::string> chunks(1);
  for (char c : typed) {
    if (c == '\x04') {
      chunks.emplace_back();
    } else {
      chunks.back().push_back(c);
    }
  }
  return chunks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool terminal = (data[0] & 1) != 0;
  const long fail_at = (data[0] & 2) != 0 ? data[1] : 0;
  const std::string_view typed(reinterpret_cast<const char*>(data + 2), size - 2);

  // Files the session may name: a small text, the typed bytes themselves, one
  // whose reading fails, and names that cannot be created.
  FakeHost host({std::string(typed)}, terminal);
  host.files["a.txt"] = "The cat saw THE dog.\r\nA \xC0\xE1 \xFF\x00z, (x)! y?\x1Atail";
  host.files["b"] = std::string(typed);
  host.files["c.txt"] = std::string(typed);
  host.fail_reading_after["c.txt"] = static_cast<long>(typed.size() / 2);
  host.unwritable["x.txt"] = true;
  host.full_disk = (data[0] & 4) != 0;

  ScriptedInput keyboard = typed_then_failing(split_at_ctrl_d(typed));
  StringOutput screen;
  Console console(terminal ? static_cast<InputStream&>(keyboard) : host.console_input(), terminal, screen);
  Session session(host, console);
  AllocationBudget budget{fail_at, 0};
  session.allocation_budget = &budget;
  int status = run_session(session);

  std::string_view shown = screen.text;
  if (status != 0) std::abort();
  if (shown.size() < FAREWELL.size() || shown.substr(shown.size() - FAREWELL.size()) != FAREWELL) std::abort();
  if (session.state.has_dictionary || session.state.dictionary.words != nullptr) std::abort();
  return 0;
}
