#include "formats/dictionary_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dictionary/windows_1251.h"

namespace {

// The entries read, handed on a few thousand at a time. A word is taken
// where it lies in the text, but for one that had to be unescaped or that
// ends too near the text's end to be read eight bytes at a time: that one
// is copied, with eight zeros past it.
class EntryBatch {
 public:
  EntryBatch(std::string_view text, EntrySink& sink) : text_end_(text.data() + text.size()), sink_(sink) {}
  EntryBatch(const EntryBatch&) = delete;
  EntryBatch& operator=(const EntryBatch&) = delete;

  void add(std::string_view word, std::int64_t count, std::int64_t range) {
    if (text_end_ - (word.data() + (word.size() & ~std::size_t{7})) < 8) {
      add_copy(word, count, range);
      return;
    }
    batch_.entries.push_back({word.data(), word.size(), count, range});
    if (batch_.entries.size() == LIMIT) flush();
  }
  void add_copy(std::string_view word, std::int64_t count, std::int64_t range) {
    batch_.copied.emplace_back(batch_.entries.size(), batch_.copies.size());
    batch_.copies.append(word).append(8, '\0');
    batch_.entries.push_back({nullptr, word.size(), count, range});
    if (batch_.entries.size() == LIMIT) flush();
  }
  void flush() {
    if (batch_.entries.empty()) return;
    // Made here, on the thread that read the words, while they are at hand.
    if (const WordHashKey* key = sink_.hash_key()) {
      batch_.place_copies();
      for (const ReadEntry& entry : batch_.entries) batch_.hashes.push_back(hash_of(entry, *key));
    }
    sink_.take(batch_);
    batch_.clear();
  }

 private:
  static constexpr std::size_t LIMIT = 4096;

  const char* text_end_;
  EntrySink& sink_;
  ReadBatch batch_;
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The lines read in one pass over their bytes: the count's digits up to a
// tab; digits up to a second tab are the files column, else the word starts
// right after the first; the word runs to the line's end and is taken as it
// lies unless a backslash or a byte that c_escaped never leaves as it is (a
// control byte, a tab among them) sends it to read_tsv_word.
std::size_t read_tsv(std::string_view text, EntryBatch& batch, std::size_t* lines_read = nullptr) {
  std::string unescaped;
  std::size_t line = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    ++line;
    const char* p = at;
    while (p < end && is_digit(*p)) ++p;
    std::int64_t count = 0;
    if (p == end || *p != '\t' || !read_number(std::string_view(at, static_cast<std::size_t>(p - at)), &count)) {
      return line;
    }
    const char* word = ++p;
    while (p < end && is_digit(*p)) ++p;
    std::int64_t range = 1;
    if (p < end && *p == '\t') {
      if (!read_number(std::string_view(word, static_cast<std::size_t>(p - word)), &range) || range > count) {
        return line;
      }
      word = ++p;
    } else {
      p = word;
    }
    while (p < end) {
      const auto byte = static_cast<unsigned char>(*p);
      if (byte < 0x20 || byte == 0x7F || byte == '\\') break;
      ++p;
    }
    if (p == end) return line;  // a line cut short
    if (*p == '\n' && p > word) {
      batch.add(std::string_view(word, static_cast<std::size_t>(p - word)), count, range);
      at = p + 1;
      continue;
    }
    const auto* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (line_end == nullptr) return line;
    if (!read_tsv_word(std::string_view(word, static_cast<std::size_t>(line_end - word)), unescaped)) return line;
    batch.add_copy(unescaped, count, range);
    at = line_end + 1;
  }
  if (lines_read != nullptr) *lines_read = line;
  return 0;
}

// Keeps the batches of a piece of a text read on a thread of its own, their
// hashes made there under the key of the sink they go to.
class KeptBatches : public EntrySink {
 public:
  void take(ReadBatch& batch) override {
    batches.push_back(std::move(batch));
    batch.clear();
  }
  const WordHashKey* hash_key() const override { return key; }

  const WordHashKey* key = nullptr;
  std::vector<ReadBatch> batches;  // each places its copies where it is taken at last
};

// A piece of a tsv text, whole lines, and what reading it gave.
struct Piece {
  std::string_view text;
  KeptBatches kept;
  std::size_t bad_line = 0;
  std::size_t lines = 0;
};

// Where the line that holds `at` ends, past its line end.
std::size_t after_line(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  const std::size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end + 1;
}

// A large tsv text read on `jobs` threads: a window of it at a time, cut at
// line ends into as many pieces, read at once, then handed on in their
// order, the lines numbered over the whole text.
std::size_t read_tsv_on_threads(std::string_view text, EntrySink& sink, unsigned jobs) {
  constexpr std::size_t WINDOW = std::size_t{16} << 20;
  constexpr std::size_t LEAST_PIECE = std::size_t{256} << 10;
  std::size_t lines_before = 0;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = after_line(text, from + WINDOW);
    const std::size_t share = std::max((to - from) / jobs, LEAST_PIECE);
    std::vector<Piece> pieces;
    for (std::size_t at = from; at < to;) {
      const std::size_t end = std::min(after_line(text, at + share), to);
      pieces.emplace_back().text = text.substr(at, end - at);
      at = end;
    }
    auto read_piece = [text, &sink](Piece& piece) {
      piece.kept.key = sink.hash_key();
      EntryBatch batch(text, piece.kept);  // words may be read past the piece, within the text
      piece.bad_line = read_tsv(piece.text, batch, &piece.lines);
      batch.flush();
    };
    std::vector<std::thread> threads;
    std::size_t on_threads = 1;
    for (; on_threads < pieces.size(); ++on_threads) {
      try {
        threads.emplace_back(read_piece, std::ref(pieces[on_threads]));
      } catch (const std::system_error&) {
        break;  // the rest are read here
      }
    }
    read_piece(pieces[0]);
    for (std::size_t k = on_threads; k < pieces.size(); ++k) read_piece(pieces[k]);
    for (std::thread& thread : threads) thread.join();
    for (Piece& piece : pieces) {
      for (ReadBatch& batch : piece.kept.batches) sink.take(batch);
      if (piece.bad_line != 0) return lines_before + piece.bad_line;
      lines_before += piece.lines;
    }
    from = to;
  }
  return 0;
}

// The JSON the writer writes, with any white space between its tokens.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool read(EntryBatch& batch) {
    if (!take('[')) return false;
    if (take(']')) return at_end();
    JsonEntry entry;
    do {
      entry.range = 1;
      if (!read_object(entry)) return false;
      if (entry.in_text) {
        batch.add(entry.word, entry.count, entry.range);
      } else {
        batch.add_copy(entry.word, entry.count, entry.range);
      }
    } while (take(','));
    return take(']') && at_end();
  }
  /// The line the reader stopped on.
  std::size_t line() const {
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<long>(at_), '\n'));
  }

 private:
  // An object's word lies in the text when it was written without escapes,
  // else in `unescaped`.
  struct JsonEntry {
    std::string_view word;
    bool in_text = false;
    std::string unescaped;
    std::int64_t count = 0;
    std::int64_t range = 1;
  };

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

  bool read_object(JsonEntry& entry) {
    if (!take('{')) return false;
    bool word = false;
    bool count = false;
    bool range = false;
    do {
      std::string_view key;
      bool in_text = false;
      if (!read_string(key_, key, in_text) || !take(':')) return false;
      if (key == "word" && !word) {
        word = read_string(entry.unescaped, entry.word, entry.in_text) && !entry.word.empty();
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

  // A string: where it holds no escape, `view` is its bytes in the text;
  // else they are unescaped into `out`, which `view` is then.
  bool read_string(std::string& out, std::string_view& view, bool& in_text) {
    if (!take('"')) return false;
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\\') {
      if (static_cast<unsigned char>(text_[at_]) < 0x20) return false;
      ++at_;
    }
    if (at_ == text_.size()) return false;
    if (text_[at_] == '"') {
      view = text_.substr(from, at_++ - from);
      in_text = true;
      return true;
    }
    out.assign(text_.substr(from, at_ - from));
    in_text = false;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') {
        view = out;
        return true;
      }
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
  std::string key_;
};

}  // namespace

std::size_t read_dictionary(std::string_view text, EntrySink& sink, unsigned jobs) {
  EntryBatch batch(text, sink);
  std::size_t bad_line = 0;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '[') {
    JsonReader json(text);
    if (!json.read(batch)) bad_line = json.line();
  } else {
    bad_line = jobs > 1 ? read_tsv_on_threads(text, sink, jobs) : read_tsv(text, batch);
  }
  // The entries before a bad line are added all the same.
  batch.flush();
  return bad_line;
}
