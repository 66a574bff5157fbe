// read_file_name on arbitrary console bytes. The name goes into a buffer of
// exactly 100 bytes on the heap, so a store past it is an AddressSanitizer
// report; the verdict is checked against a description of the accepted names
// written here independently of the automaton.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/file_name.h"
#include "fake_host.h"
#include "reference.h"

namespace {

// [drive:][\](dir\)*name[.ext], where a dir is ".", ".." or a run of letters,
// digits and underscores holding a letter or digit; the name (at most 15
// characters) and the extension (1 to 4) are such runs too.
const std::regex& accepted_name() {
  static const std::string run = "_*[A-Za-z0-9][A-Za-z0-9_]*";
  static const std::regex pattern(R"(^(?:[A-Ka-k]:)?\\?(?:(?:\.|\.\.|)" + run + R"()\\)*()" + run + R"()(?:\.()" +
                                  run + R"())?$)");
  return pattern;
}

bool is_blank_line(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The verdict on a whole line, without its line end.
NameStatus expected_status(const std::string& line) {
  if (is_blank_line(line)) return NAME_EMPTY;
  std::smatch parts;
  if (!std::regex_match(line, parts, accepted_name())) return NAME_INVALID;
  bool fits = parts.length(1) <= 15 && (!parts[2].matched || parts.length(2) <= 4) &&
              line.size() < NAME_BUFFER_SIZE;
  return fits ? NAME_VALID : NAME_INVALID;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;  // the reference regex recurses once a byte
  ScriptedInput in({std::string(reinterpret_cast<const char*>(data), size)}, 7);
  StringOutput out;
  Console console(in, false, out);

  auto storage = std::make_unique<char[]>(NAME_BUFFER_SIZE);
  auto& name = *reinterpret_cast<char(*)[NAME_BUFFER_SIZE]>(storage.get());
  NameStatus status = read_file_name(console, name);

  std::string text = reference::text_as_read(std::string_view(reinterpret_cast<const char*>(data), size), false);
  std::size_t line_end = text.find('\n');
  std::string line = text.substr(0, line_end);
  if (line_end == std::string::npos) {
    // The input ended inside the line: only a byte that already broke the
    // rules can give another answer, and then no ending could have saved it.
    if (status == NAME_INPUT_ENDED) return 0;
    if (status != NAME_INVALID) std::abort();
    if (expected_status(line) == NAME_VALID || expected_status(line + "a") == NAME_VALID) std::abort();
    return 0;
  }
  NameStatus expected = expected_status(line);
  if (status != expected) std::abort();
  if (status == NAME_VALID && line != name) std::abort();
  return 0;
}
