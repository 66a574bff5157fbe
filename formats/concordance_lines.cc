#include "formats/concordance_lines.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "formats/export_formats.h"
#include "host/host.h"
#include "io/writer.h"

namespace {

// A line end, a tab or another blank control byte: one blank as shown.
bool is_shown_as_blank(char c) { return c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

// The context as shown, added to `to`.
void append_shown(std::string& to, std::string_view context) {
  const std::size_t at = to.size();
  to.append(context);
  // Those bytes lie below the blank, and few contexts hold any.
  for (std::size_t i = at; i < to.size(); ++i) {
    if (static_cast<unsigned char>(to[i]) < ' ' && is_shown_as_blank(to[i])) to[i] = ' ';
  }
}

// The context as shown, in `shown`.
std::string_view as_shown(std::string& shown, std::string_view context) {
  shown.clear();
  append_shown(shown, context);
  return shown;
}

// The columns a text takes on a terminal, a character each: the bytes that
// start a UTF-8 character, or every byte of a Windows-1251 text.
std::size_t width_of(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The left context in the columns: the blanks before the word are the
// column's own.
std::string_view left_column(const ConcordanceLine& line) {
  std::string_view left = line.left;
  while (!left.empty() && (left.back() == ' ' || is_shown_as_blank(left.back()))) left.remove_suffix(1);
  return left;
}

std::size_t digits_of(std::uint64_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// "file:line:", in columns.
std::size_t place_width(const ConcordanceLine& line) { return width_of(line.file, true) + digits_of(line.line) + 2; }

// Keeps what a piece of the lines writes.
class TextOutput : public OutputStream {
 public:
  explicit TextOutput(std::string& text) : text_(text) {}
  bool write(const char* data, std::size_t size) override {
    text_.append(data, size);
    return true;
  }

 private:
  std::string& text_;
};

// Runs work(piece) for every piece below `pieces` on up to `jobs` threads,
// this one among them, each thread taking the next piece none has taken;
// rethrows what a piece threw.
void in_turns(std::size_t pieces, unsigned jobs, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(pieces);
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t piece = next++; piece < pieces; piece = next++) {
      try {
        work(piece);
      } catch (...) {
        failures[piece] = std::current_exception();
      }
    }
  };
  const std::size_t threads_wanted = std::min<std::size_t>(jobs, pieces);
  std::vector<std::thread> threads;
  threads.reserve(threads_wanted);
  for (std::size_t k = 1; k < threads_wanted; ++k) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // the rest are done by the threads started
    }
  }
  run();
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The lines' text, each piece of them made on a thread, written in their
// order: `write_piece` writes the lines of a piece to a text. The first
// `lead` bytes of the text are left out.
bool write_lines(const LinePieces& lines, unsigned jobs, OutputStream& out,
                 const std::function<void(std::size_t piece, std::string& text)>& write_piece, std::size_t lead = 0) {
  std::vector<std::string> texts(lines.pieces());
  in_turns(texts.size(), jobs, [&](std::size_t piece) { write_piece(piece, texts[piece]); });
  for (std::string& text : texts) {
    const std::size_t left_out = std::min(lead, text.size());
    lead -= left_out;
    if (text.size() > left_out && !out.write(text.data() + left_out, text.size() - left_out)) return false;
    std::string().swap(text);
  }
  return true;
}

// The widest place and left column of any line.
struct Widths {
  std::size_t places = 0;
  std::size_t lefts = 0;
};

// A piece of the lines in columns: its widest place and left column, the
// bytes of its lines but the blanks that align them, and the columns its
// places and left contexts take, from which those blanks follow.
struct PieceSize {
  Widths widest;
  std::size_t lines = 0;
  std::size_t bytes = 0;
  std::size_t columns = 0;
};

// The text of all the lines, laid out at once: given back to the system
// when done with.
class LinesText {
 public:
  explicit LinesText(std::size_t size) : size_(size) {
    if (size_ == 0) return;
    bytes_ = static_cast<char*>(allocate_table(size_));
    if (bytes_ == nullptr) throw std::bad_alloc();
  }
  ~LinesText() { free_table(bytes_, size_); }
  LinesText(const LinesText&) = delete;
  LinesText& operator=(const LinesText&) = delete;
  char* data() { return bytes_; }

 private:
  char* bytes_ = nullptr;
  std::size_t size_;
};

// The context as shown, copied to `to`; returns the byte past it.
char* put_shown(char* to, std::string_view context) {
  for (const char c : context) *to++ = static_cast<unsigned char>(c) < ' ' && is_shown_as_blank(c) ? ' ' : c;
  return to;
}

char* put(char* to, std::string_view text) {
  if (!text.empty()) std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

char* put_number(char* to, std::uint64_t number) {
  const std::size_t digits = digits_of(number);
  for (std::size_t at = digits; at-- > 0; number /= 10) to[at] = static_cast<char>('0' + number % 10);
  return to + digits;
}

}  // namespace

// Each line's bytes are known before it is made, so every piece is made in
// its own place of one text, which is then written whole.
bool write_concordance_columns(const LinePieces& lines, unsigned jobs, OutputStream& out) {
  std::vector<PieceSize> sizes(lines.pieces());
  in_turns(sizes.size(), jobs, [&](std::size_t piece) {
    PieceSize& size = sizes[piece];
    size.lines = lines.lines_in(piece);
    for (std::size_t i = 0; i < size.lines; ++i) {
      const ConcordanceLine line = lines.line(piece, i);
      const std::string_view left = left_column(line);
      const std::size_t place = place_width(line);
      const std::size_t left_width = width_of(left, line.utf8);
      size.widest.places = std::max(size.widest.places, place);
      size.widest.lefts = std::max(size.widest.lefts, left_width);
      size.columns += place + left_width;
      // "file:line:", the left context, a blank, the word, the right context, the line end.
      size.bytes += line.file.size() + digits_of(line.line) + 2 + left.size() + 1 + line.word.size() +
                    line.right.size() + 1;
    }
  });
  Widths widest;
  for (const PieceSize& size : sizes) {
    widest.places = std::max(widest.places, size.widest.places);
    widest.lefts = std::max(widest.lefts, size.widest.lefts);
  }
  // Each line's blanks take the widest place and left column, and a
  // blank, past its own.
  std::vector<std::size_t> starts(sizes.size() + 1, 0);
  for (std::size_t piece = 0; piece < sizes.size(); ++piece) {
    const PieceSize& size = sizes[piece];
    starts[piece + 1] = starts[piece] + size.bytes + size.lines * (widest.places + 1 + widest.lefts) - size.columns;
  }
  LinesText text(starts.back());
  in_turns(sizes.size(), jobs, [&](std::size_t piece) {
    char* to = text.data() + starts[piece];
    for (std::size_t i = 0; i < sizes[piece].lines; ++i) {
      const ConcordanceLine line = lines.line(piece, i);
      const std::string_view left = left_column(line);
      to = put(to, line.file);
      *to++ = ':';
      to = put_number(to, line.line);
      *to++ = ':';
      const std::size_t blanks = widest.places - place_width(line) + 1 + widest.lefts - width_of(left, line.utf8);
      std::memset(to, ' ', blanks);
      to = put_shown(to + blanks, left);
      *to++ = ' ';
      to = put(to, line.word);
      // What follows the word, its punctuation too, as the text has it.
      to = put_shown(to, line.right);
      *to++ = '\n';
    }
  });
  return starts.back() == 0 || out.write(text.data(), starts.back());
}

bool write_concordance_tsv(const LinePieces& lines, unsigned jobs, OutputStream& out) {
  return write_lines(lines, jobs, out, [&lines](std::size_t piece, std::string& text) {
    TextOutput kept(text);
    BufferedWriter tsv(kept, LINE_ENDS_AS_IS);
    std::string shown;
    for (std::size_t i = 0; i < lines.lines_in(piece); ++i) {
      const ConcordanceLine line = lines.line(piece, i);
      write_tsv_field(tsv, line.file);
      tsv.write_format("\t%d\t", {static_cast<std::int64_t>(line.line)});
      write_tsv_field(tsv, as_shown(shown, line.left));
      tsv.write("\t");
      write_tsv_field(tsv, line.word);
      tsv.write("\t");
      write_tsv_field(tsv, as_shown(shown, line.right));
      tsv.write("\n");
    }
    tsv.flush();
  });
}

// The array's frame as write_json_array writes it: each object is made
// after the comma that ends the line before it, which the first has none of.
bool write_concordance_json(const LinePieces& lines, unsigned jobs, OutputStream& out) {
  std::size_t count = 0;
  for (std::size_t piece = 0; piece < lines.pieces(); ++piece) count += lines.lines_in(piece);
  if (count == 0) return out.write("[]\n", 3);
  if (!out.write("[\n", 2)) return false;
  const bool written = write_lines(lines, jobs, out, [&lines](std::size_t piece, std::string& text) {
    TextOutput kept(text);
    BufferedWriter json(kept, LINE_ENDS_AS_IS);
    std::string shown;
    for (std::size_t i = 0; i < lines.lines_in(piece); ++i) {
      const ConcordanceLine line = lines.line(piece, i);
      json.write(",\n  {\"file\": ");
      write_json_text(json, line.file, true);
      json.write_format(", \"line\": %d, \"offset\": %d, \"left\": ",
                        {static_cast<std::int64_t>(line.line), static_cast<std::int64_t>(line.offset)});
      write_json_text(json, as_shown(shown, line.left), line.utf8);
      json.write(", \"word\": ");
      write_json_text(json, line.word, line.utf8);
      json.write(", \"right\": ");
      write_json_text(json, as_shown(shown, line.right), line.utf8);
      json.write("}");
    }
    json.flush();
  }, 2);
  return written && out.write("\n]\n", 3);
}
