#include "formats/dictionary_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "dictionary/windows_1251.h"

namespace {

struct Entry {
  std::string word;
  std::int64_t count = 0;
  std::int64_t range = 1;
};

// A count as the writers write it: decimal digits, no sign, at least 1.
bool read_number(std::string_view text, std::int64_t* number) {
  if (text.empty() || text.size() > 18 || text[0] == '0') return false;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *number = value;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes c_escaped; false for what it never writes.
bool read_tsv_word(std::string_view field, std::string& word) {
  word.clear();
  for (std::size_t at = 0; at < field.size(); ++at) {
    const char c = field[at];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (c != '\\') {
      word.push_back(c);
      continue;
    }
    if (++at == field.size()) return false;
    switch (field[at]) {
      case 't': word.push_back('\t'); break;
      case 'r': word.push_back('\r'); break;
      case 'n': word.push_back('\n'); break;
      case '\\': word.push_back('\\'); break;
      case 'x': {
        if (at + 2 >= field.size()) return false;
        const int high = hex_digit(field[at + 1]);
        const int low = hex_digit(field[at + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        word.push_back(static_cast<char>(high * 16 + low));
        at += 2;
        break;
      }
      default: return false;
    }
  }
  return !word.empty();
}

std::size_t read_tsv(std::string_view text, Corpus& corpus) {
  Entry entry;
  std::size_t line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++line;
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return line;  // a line cut short
    const std::string_view fields = text.substr(start, end - start);
    start = end + 1;
    const std::size_t first_tab = fields.find('\t');
    if (first_tab == std::string_view::npos) return line;
    const std::size_t second_tab = fields.find('\t', first_tab + 1);
    const std::size_t third_tab = second_tab == std::string_view::npos ? second_tab : fields.find('\t', second_tab + 1);
    if (third_tab != std::string_view::npos) return line;
    entry.range = 1;
    if (!read_number(fields.substr(0, first_tab), &entry.count)) return line;
    std::string_view word = fields.substr(first_tab + 1);
    if (second_tab != std::string_view::npos) {
      if (!read_number(fields.substr(first_tab + 1, second_tab - first_tab - 1), &entry.range)) return line;
      if (entry.range > entry.count) return line;
      word = fields.substr(second_tab + 1);
    }
    if (!read_tsv_word(word, entry.word)) return line;
    corpus.add_entry(entry.word, entry.count, entry.range);
  }
  return 0;
}

// The JSON the writer writes, with any white space between its tokens.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool read(Corpus& corpus) {
    if (!take('[')) return false;
    if (take(']')) return at_end();
    Entry entry;
    do {
      entry.range = 1;
      if (!read_object(entry)) return false;
      corpus.add_entry(entry.word, entry.count, entry.range);
    } while (take(','));
    return take(']') && at_end();
  }
  /// The line the reader stopped on.
  std::size_t line() const {
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<long>(at_), '\n'));
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool take(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool at_end() {
    skip_blanks();
    return at_ == text_.size();
  }

  bool read_object(Entry& entry) {
    if (!take('{')) return false;
    bool word = false;
    bool count = false;
    bool range = false;
    do {
      std::string key;
      if (!read_string(key) || !take(':')) return false;
      if (key == "word" && !word) {
        word = read_string(entry.word) && !entry.word.empty();
        if (!word) return false;
      } else if (key == "count" && !count) {
        count = read_json_number(&entry.count);
        if (!count) return false;
      } else if (key == "files" && !range) {
        range = read_json_number(&entry.range);
        if (!range) return false;
      } else {
        return false;
      }
    } while (take(','));
    return take('}') && word && count && entry.range <= entry.count;
  }

  bool read_json_number(std::int64_t* number) {
    skip_blanks();
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return read_number(text_.substr(from, at_ - from), number);
  }

  bool read_hex4(unsigned* value) {
    if (at_ + 4 > text_.size()) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_digit(text_[at_++]);
      if (digit < 0) return false;
      *value = *value * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  bool read_escape(std::string& out) {
    if (at_ == text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"': case '\\': case '/': out.push_back(c); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': break;
      default: return false;
    }
    unsigned code = 0;
    if (!read_hex4(&code) || code == 0) return false;
    if (code >= 0xDC80 && code <= 0xDCFF) {
      out.push_back(static_cast<char>(code - 0xDC00));  // a stray byte
      return true;
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low = 0;
      if (at_ + 2 > text_.size() || text_.substr(at_, 2) != "\\u") return false;
      at_ += 2;
      if (!read_hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    char encoded[4];
    out.append(encoded, encode_utf8(code, encoded));
    return true;
  }

  bool read_string(std::string& out) {
    out.clear();
    if (!take('"')) return false;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out.push_back(c);
      } else if (!read_escape(out)) {
        return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::size_t read_dictionary(std::string_view text, Corpus& corpus) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '[') {
    JsonReader json(text);
    return json.read(corpus) ? 0 : json.line();
  }
  return read_tsv(text, corpus);
}
