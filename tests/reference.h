// The program's rules read plainly, one byte at a time, for tests and fuzz
// targets to hold the fast code against.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utf8_of.h"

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

/// A stream that starts with a UTF-16 byte-order mark (FF FE little-endian,
/// FE FF big-endian) decoded to UTF-8, one unit at a time, the mark becoming
/// EF BB BF; a lone surrogate, and an odd last byte, become U+FFFD. Any
/// other stream as it is.
inline std::string decoded_if_utf16(std::string_view raw) {
  if (raw.size() < 2) return std::string(raw);
  const auto byte = [&raw](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(raw[i])); };
  bool little;
  if (byte(0) == 0xFF && byte(1) == 0xFE) {
    little = true;
  } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
    little = false;
  } else {
    return std::string(raw);
  }
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    units.push_back(little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1));
  }
  std::vector<std::uint32_t> codes;
  for (std::size_t k = 0; k < units.size(); ++k) {
    const std::uint32_t unit = units[k];
    if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
      codes.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[k + 1] - 0xDC00));
      ++k;
    } else {
      codes.push_back(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
  }
  if (raw.size() % 2 == 1) codes.push_back(0xFFFD);
  std::string text;
  for (std::uint32_t code : codes) text += utf8_of(code);
  return text;
}

/// What the character report counts of a stream: every byte of one that
/// starts with a UTF-16 byte-order mark (FF FE, FE FF), as it is; any other
/// as read.
inline std::string report_text(std::string_view raw, bool from_file) {
  if (raw.substr(0, 2) == "\xFF\xFE" || raw.substr(0, 2) == "\xFE\xFF") return std::string(raw);
  return text_as_read(raw, from_file);
}

/// The text that the counts and the dictionary read from a file's bytes:
/// decoded from UTF-16 if it starts with such a mark, then read as a file.
inline std::string file_text(std::string_view raw) { return text_as_read(decoded_if_utf16(raw), true); }

inline bool separates_words(unsigned char c) {
  return std::string_view("\t\n !(),./:;?[\\]{}").find(static_cast<char>(c)) != std::string_view::npos;
}
inline bool ends_sentence(unsigned char c) { return c == '.' || c == '!' || c == '?' || c == ':'; }

/// The text without a byte-order mark (EF BB BF) at its start: what words and
/// sentences are made of.
inline std::string_view without_mark(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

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

/// The words of a text as read.
inline std::uint64_t count_words(std::string_view text) { return count_runs(without_mark(text), separates_words); }

/// The sentences of a text as read: stretches with at least one word byte,
/// each closed by a sentence end or by the end of the text.
inline std::uint64_t count_sentences(std::string_view text) {
  std::uint64_t count = 0;
  bool has_word_byte = false;
  for (char c : without_mark(text)) {
    const auto b = static_cast<unsigned char>(c);
    if (!separates_words(b)) {
      has_word_byte = true;
    } else if (ends_sentence(b) && has_word_byte) {
      ++count;
      has_word_byte = false;
    }
  }
  return count + (has_word_byte ? 1 : 0);
}

/// The length of the well-formed UTF-8 sequence that starts at `i`, decoded
/// as one code point by Unicode's rules (1 for ASCII), or 0 when the byte
/// there is ill-formed: no sequence starts there, or it is cut short,
/// overlong, a surrogate or above U+10FFFF.
inline std::size_t sequence_at(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t code;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

/// A text's well-formed sequences of two to four bytes and its ill-formed
/// bytes, decoded from its start: an ill-formed byte is passed over alone.
struct Utf8Counts {
  std::uint64_t well_formed = 0;
  std::uint64_t ill_formed = 0;
};
inline Utf8Counts utf8_counts(std::string_view text) {
  Utf8Counts counts;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequence_at(text, i);
    if (length == 0) {
      ++counts.ill_formed;
      ++i;
    } else {
      counts.well_formed += length > 1 ? 1 : 0;
      i += length;
    }
  }
  return counts;
}

/// Whether a text is UTF-8: its well-formed sequences of two to four bytes
/// outnumber its ill-formed bytes.
inline bool is_utf8(std::string_view text) {
  const Utf8Counts counts = utf8_counts(text);
  return counts.well_formed > counts.ill_formed;
}

/// A word of a UTF-8 text in lower case: A-Z, and А-Я (U+0410-U+042F) to а-я;
/// an ill-formed byte stays as it is.
inline std::string folded_utf8(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    const auto b = static_cast<unsigned char>(word[i]);
    const std::size_t length = sequence_at(word, i);
    if (length == 0) {
      out += static_cast<char>(b);
      ++i;
    } else if (length == 1) {
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
      ++i;
    } else if (length == 2) {
      const std::uint32_t code = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(word[i + 1]) & 0x3Fu);
      const std::uint32_t lower = code >= 0x410 && code <= 0x42F ? code + 0x20 : code;
      out += static_cast<char>(0xC0 | (lower >> 6));
      out += static_cast<char>(0x80 | (lower & 0x3F));
      i += 2;
    } else {
      out.append(word.substr(i, length));
      i += length;
    }
  }
  return out;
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

/// A dictionary's entries in their order: each word with its count.
using Entries = std::vector<std::pair<std::string, std::int64_t>>;

/// Lower case for A-Z and the Windows-1251 capitals 0xC0-0xDF.
inline unsigned char folded(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) ? static_cast<unsigned char>(c + 0x20) : c;
}

/// The dictionary of a text as read: its distinct words, folded, each kept up
/// to its first zero byte, with how often each occurs, in the order of their
/// first occurrence. A UTF-8 text (is_utf8, the mark included) is folded as
/// UTF-8, any other as Windows-1251; a byte-order mark at the start is no
/// part of a word.
inline Entries dictionary_of(std::string_view whole_text) {
  const bool utf8 = is_utf8(whole_text);
  const std::string_view text = without_mark(whole_text);
  Entries entries;
  std::map<std::string, std::size_t> position;
  std::string word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !separates_words(static_cast<unsigned char>(text[i]))) {
      word += text[i];
      continue;
    }
    if (word.empty()) continue;
    std::string key = word.substr(0, word.find('\0'));
    word.clear();
    if (utf8) {
      key = folded_utf8(key);
    } else {
      for (char& c : key) c = static_cast<char>(folded(static_cast<unsigned char>(c)));
    }
    auto [found, is_new] = position.emplace(key, entries.size());
    if (is_new) entries.emplace_back(key, 0);
    ++entries[found->second].second;
  }
  return entries;
}

/// A dictionary file's bytes: the source's line, the order's line (such as
/// "<nesortiran>"), and a line for each entry, or one saying there are none.
inline std::string dictionary_file(std::string_view source, std::string_view order, const Entries& entries) {
  std::string file = "< " + std::string(source) + " >\r\n" + std::string(order) + "\r\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    file += "No." + std::to_string(i + 1) + "\t   " + entries[i].first + "   " + std::to_string(entries[i].second) +
            "\r\n";
  }
  return entries.empty() ? file + "V rechnika ne sa zapisani dumi\r\n" : file;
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
