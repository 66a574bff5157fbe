/*
 * Parses a saved tsv or json word list back into a Dictionary. Both readers walk the bytes with
 * one position that the small parsers move forward, gather words and counts in a vector, and call
 * make_dictionary only once the whole input has been accepted. Until then `result` is not touched,
 * so a refused input leaves in it what the caller had. The tsv reader judges the encoding from the
 * words themselves, while the json reader takes its words as UTF-8.
 */
#include "formats/dictionary_reading.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/utf8.h"
#include "dictionary/windows_1251.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::int64_t>>;

void make_dictionary(const Entries& entries, bool utf8, Dictionary& result) {
  Dictionary made;
  // Whole growth steps, one more than the entries fill: exactly GROWTH_STEP entries get room for
  // two steps, and an empty list still gets one, so the capacity is above the size.
  const std::size_t capacity = (entries.size() / Dictionary::GROWTH_STEP + 1) * Dictionary::GROWTH_STEP;
  made.words = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
  made.counts = static_cast<std::int64_t*>(std::calloc(capacity, sizeof(std::int64_t)));
  made.capacity = capacity;
  made.utf8 = utf8;
  if (made.words == nullptr || made.counts == nullptr) throw std::bad_alloc();
  for (const auto& [word, count] : entries) {
    auto* stored = static_cast<char*>(std::malloc(word.size() + 1));
    if (stored == nullptr) throw std::bad_alloc();
    std::memcpy(stored, word.c_str(), word.size() + 1);
    made.words[made.size] = stored;
    made.counts[made.size++] = count;
  }
  result = std::move(made);
}

bool read_number(std::string_view text, std::size_t* at, std::int64_t* number) {
  const std::size_t from = *at;
  std::int64_t value = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    // Tested before the multiplication, since signed overflow is undefined. The largest value let
    // through, 922337203685477579, gives at most 9223372036854775799 with a 9 after it, which
    // still fits.
    if (value > (INT64_MAX - 9) / 10) return false;
    value = value * 10 + (text[(*at)++] - '0');
  }
  *number = value;
  return *at > from;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A word as c_escaped wrote it.
bool unescape(std::string_view escaped, std::string* word) {
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      *word += escaped[i];
      continue;
    }
    if (++i == escaped.size()) return false;
    switch (escaped[i]) {
      case '\\': *word += '\\'; break;
      case 't': *word += '\t'; break;
      case 'n': *word += '\n'; break;
      case 'r': *word += '\r'; break;
      case 'a': *word += '\a'; break;
      case 'b': *word += '\b'; break;
      case 'f': *word += '\f'; break;
      case 'v': *word += '\v'; break;
      case 'x': {
        // Both digits must lie inside the word, so a cut-off \x1 is refused. For \x1b the byte is
        // 1 * 16 + 11 = 27; `i` then rests on the b, and the loop's own step moves past it.
        const int high = i + 1 < escaped.size() ? hex_value(escaped[i + 1]) : -1;
        const int low = i + 2 < escaped.size() ? hex_value(escaped[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        *word += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

// A JSON string from the quote at `*at`, into UTF-8.
bool read_json_string(std::string_view text, std::size_t* at, std::string* out) {
  // On success `*at` is just past the closing quote. The decoded bytes are added to `*out`, which
  // is not cleared here, so a caller that reuses a string clears it first.
  if (*at >= text.size() || text[*at] != '"') return false;
  for (++*at; *at < text.size(); ++*at) {
    const char c = text[*at];
    if (c == '"') {
      ++*at;
      return true;
    }
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++*at >= text.size()) return false;
    const char e = text[*at];
    if (e == 'u') {
      if (*at + 4 >= text.size()) return false;
      char32_t code = 0;
      for (int k = 1; k <= 4; ++k) {
        const int digit = hex_value(text[*at + k]);
        if (digit < 0) return false;
        code = code * 16 + static_cast<char32_t>(digit);
      }
      *at += 4;
      // A pair of surrogates is one character.
      if (code >= 0xD800 && code < 0xDC00 && *at + 6 < text.size() && text[*at + 1] == '\\' && text[*at + 2] == 'u') {
        char32_t low = 0;
        bool good = true;
        for (int k = 3; k <= 6; ++k) {
          const int digit = hex_value(text[*at + k]);
          good = good && digit >= 0;
          low = low * 16 + static_cast<char32_t>(digit < 0 ? 0 : digit);
        }
        if (good && low >= 0xDC00 && low < 0xE000) {
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          *at += 6;
        }
      }
      char encoded[4];
      out->append(encoded, encode_utf8(code, encoded));
      continue;
    }
    const char* plain = std::strchr("\"\\/bfnrt", e);
    // strchr also finds the terminator of the string it searches, so a NUL byte after the
    // backslash has to be refused separately.
    if (plain == nullptr || e == '\0') return false;
    // Lined up with the letters searched above: n is at index 5 there, and index 5 here is the
    // line feed.
    static constexpr char MEANS[] = "\"\\/\b\f\n\r\t";
    *out += MEANS[plain - "\"\\/bfnrt"];
  }
  return false;
}

void skip_blanks(std::string_view text, std::size_t* at) {
  while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\n' || text[*at] == '\r' || text[*at] == '\t')) ++*at;
}

bool expect(std::string_view text, std::size_t* at, char c) {
  skip_blanks(text, at);
  if (*at >= text.size() || text[*at] != c) return false;
  ++*at;
  return true;
}

}  // namespace

bool read_tsv_dictionary(std::string_view bytes, Dictionary& result) {
  Entries entries;
  std::string words;  // all of them, to judge their encoding
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    std::size_t in_line = 0;
    std::int64_t count = 0;
    if (!read_number(line, &in_line, &count) || in_line >= line.size() || line[in_line] != '\t') return false;
    std::string word;
    if (!unescape(line.substr(in_line + 1), &word)) return false;
    words += word;
    entries.emplace_back(std::move(word), count);
  }
  const Utf8Counts counts = count_utf8(reinterpret_cast<const unsigned char*>(words.data()), words.size());
  make_dictionary(entries, decides_utf8(counts, 0) || counts.ill_formed == 0, result);
  return true;
}

bool read_json_dictionary(std::string_view bytes, Dictionary& result) {
  Entries entries;
  std::size_t at = 0;
  if (!expect(bytes, &at, '[')) return false;
  skip_blanks(bytes, &at);
  bool first = true;
  while (at < bytes.size() && bytes[at] != ']') {
    // The comma is asked for before each object but the first, so after a trailing comma the
    // opening brace is missing and the array is refused.
    if (!first && !expect(bytes, &at, ',')) return false;
    first = false;
    std::string key, word;
    std::int64_t count = 0;
    bool has_word = false, has_count = false;
    if (!expect(bytes, &at, '{')) return false;
    // Two fields in either order, with any key but count taken as the word's. A repeated count
    // leaves has_word false, and a third field fails at the closing brace.
    for (int field = 0; field < 2; ++field) {
      if (field == 1 && !expect(bytes, &at, ',')) return false;
      skip_blanks(bytes, &at);
      key.clear();
      if (!read_json_string(bytes, &at, &key) || !expect(bytes, &at, ':')) return false;
      skip_blanks(bytes, &at);
      if (key == "count") {
        if (!read_number(bytes, &at, &count)) return false;
        has_count = true;
      } else {
        if (!read_json_string(bytes, &at, &word)) return false;
        has_word = true;
      }
    }
    if (!has_word || !has_count || !expect(bytes, &at, '}')) return false;
    entries.emplace_back(std::move(word), count);
    skip_blanks(bytes, &at);
  }
  if (!expect(bytes, &at, ']')) return false;
  skip_blanks(bytes, &at);
  if (at != bytes.size()) return false;
  make_dictionary(entries, true, result);
  return true;
}
