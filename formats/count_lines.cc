/*
 * Measures the requested numbers in a first pass and pads them in a second, so words and sentences
 * share one width.
 */
#include "formats/count_lines.h"

#include <algorithm>
#include <cstdint>

#include "formats/escaping.h"
#include "io/writer.h"

namespace {

std::size_t digits(std::uint64_t number) {
  // Starts at one because 0 takes a digit too.
  std::size_t count = 1;
  while (number >= 10) {
    number /= 10;
    ++count;
  }
  return count;
}

}  // namespace

bool write_count_lines(const std::vector<CountLine>& lines, bool words, bool sentences, OutputStream& out) {
  std::size_t width = 1;
  for (const CountLine& line : lines) {
    if (words) width = std::max(width, digits(line.counts.words));
    if (sentences) width = std::max(width, digits(line.counts.sentences));
  }
  BufferedWriter writer(out, LINE_ENDS_AS_IS);
  for (const CountLine& line : lines) {
    std::string text;
    auto put = [&](std::uint64_t number) {
      std::string digits_of = std::to_string(number);
      if (!text.empty()) text += ' ';
      // The first pass measured these same numbers, so the subtraction cannot go below zero; with
      // 7 and 120 the width is 3, and 7 gets two blanks.
      text.append(width - digits_of.size(), ' ').append(digits_of);
    };
    if (words) put(line.counts.words);
    if (sentences) put(line.counts.sentences);
    if (!line.name.empty()) text.append(" ").append(has_control_byte(line.name) ? c_escaped(line.name) : line.name);
    text += '\n';
    writer.write(text);
  }
  return writer.flush();
}
