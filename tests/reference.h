// The program's rules read plainly, one byte at a time, for tests and fuzz
// targets to hold the fast code against.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reference {

/// The text as the program reads it: CR LF is one line end, and in a file a
/// byte 0x1A ends the text.
inline std::string text_as_read(std::string_view raw, bool from_file) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (from_file && raw[i] == '\x1A') break;
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;  // the LF follows
    text += raw[i];
  }
  return text;
}

inline bool separates_words(unsigned char c) {
  return std::string_view("\t\n !(),./:;?[\\]{}").find(static_cast<char>(c)) != std::string_view::npos;
}
inline bool ends_sentence(unsigned char c) { return c == '.' || c == '!' || c == '?' || c == ':'; }

/// The two-state machine: a run of bytes outside the boundaries is counted
/// where a boundary closes it, and at the end of the text.
inline std::uint64_t count_runs(std::string_view text, bool (*boundary)(unsigned char)) {
  std::uint64_t count = 0;
  bool inside = false;
  for (char c : text) {
    bool at_boundary = boundary(static_cast<unsigned char>(c));
    if (inside && at_boundary) ++count;
    inside = !at_boundary;
  }
  return count + (inside ? 1 : 0);
}

/// The character report's bytes for a text as read.
inline std::string report_of(std::string_view text) {
  std::array<std::uint64_t, 256> counts{};
  for (char c : text) ++counts[static_cast<unsigned char>(c)];
  std::string report;
  for (int b = 0; b < 256; ++b) {
    if (counts[b] == 0) continue;
    report += "Simvolyt: ";
    report += b == '\n' ? std::string("\r\n") : std::string(1, static_cast<char>(b));
    report += "  se sreshta " + std::to_string(counts[b]) + " pyti\r\n";
  }
  return report;
}

/// The exchange sort: neighbours swapped, pass after pass, only when strictly
/// out of order.
template <typename Entry, typename OutOfOrder>
void exchange_sort(std::vector<Entry>& entries, OutOfOrder out_of_order) {
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
      if (out_of_order(entries[i], entries[i + 1])) {
        std::swap(entries[i], entries[i + 1]);
        exchanged = true;
      }
    }
  }
}

}  // namespace reference
