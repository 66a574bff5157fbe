#include "formats/concordance_lines.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "formats/export_formats.h"
#include "formats/json_array.h"
#include "host/host.h"
#include "io/writer.h"

namespace {

// A line end, a tab or another blank control byte: one blank as shown.
bool is_shown_as_blank(char c) { return c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

// The context as shown, added to `to`.
void append_shown(std::string& to, std::string_view context) {
  const std::size_t at = to.size();
  to.append(context);
  for (std::size_t i = at; i < to.size(); ++i) {
    if (is_shown_as_blank(to[i])) to[i] = ' ';
  }
}

std::string as_shown(std::string_view context) {
  std::string shown;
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

void append_number(std::string& to, std::uint64_t number) {
  char digits[20];
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  to.append(digits + at, sizeof digits - at);
}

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

// Below this many lines a piece is not worth a thread.
constexpr std::size_t LEAST_PIECE = 4096;

// Runs `work` on the pieces [0, pieces) of the lines, up to `jobs` at once,
// the first on this thread; rethrows what a piece threw.
void on_threads(std::size_t pieces, const std::function<void(std::size_t)>& work) {
  std::vector<std::exception_ptr> failures(pieces);
  auto run = [&](std::size_t piece) {
    try {
      work(piece);
    } catch (...) {
      failures[piece] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  for (; started < pieces; ++started) {
    try {
      threads.emplace_back(run, started);
    } catch (const std::system_error&) {
      break;  // the rest are done here
    }
  }
  run(0);
  for (std::size_t piece = started; piece < pieces; ++piece) run(piece);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The lines' text, made a piece of them on each thread, written in their
// order: `write_piece` writes the lines [from, to) to a text.
bool write_lines(const std::vector<ConcordanceLine>& lines, unsigned jobs, OutputStream& out,
                 const std::function<void(std::size_t from, std::size_t to, std::string& text)>& write_piece) {
  const std::size_t pieces = std::max<std::size_t>(1, std::min<std::size_t>(jobs, lines.size() / LEAST_PIECE));
  std::vector<std::string> texts(pieces);
  on_threads(pieces, [&](std::size_t piece) {
    write_piece(lines.size() * piece / pieces, lines.size() * (piece + 1) / pieces, texts[piece]);
  });
  for (std::string& text : texts) {
    if (!out.write(text.data(), text.size())) return false;
    std::string().swap(text);
  }
  return true;
}

}  // namespace

bool write_concordance_columns(const std::vector<ConcordanceLine>& lines, unsigned jobs, OutputStream& out) {
  std::size_t places = 0;
  std::size_t lefts = 0;
  for (const ConcordanceLine& line : lines) {
    places = std::max(places, place_width(line));
    lefts = std::max(lefts, width_of(left_column(line), line.utf8));
  }
  return write_lines(lines, jobs, out, [&lines, places, lefts](std::size_t from, std::size_t to, std::string& text) {
    for (std::size_t i = from; i < to; ++i) {
      const ConcordanceLine& line = lines[i];
      const std::string_view left = left_column(line);
      text.append(line.file);
      text += ':';
      append_number(text, line.line);
      text += ':';
      text.append(places - place_width(line) + 1 + lefts - width_of(left, line.utf8), ' ');
      append_shown(text, left);
      text += ' ';
      text.append(line.word);
      // What follows the word, its punctuation too, as the text has it.
      append_shown(text, line.right);
      text += '\n';
    }
  });
}

bool write_concordance_tsv(const std::vector<ConcordanceLine>& lines, unsigned jobs, OutputStream& out) {
  return write_lines(lines, jobs, out, [&lines](std::size_t from, std::size_t to, std::string& text) {
    TextOutput kept(text);
    BufferedWriter tsv(kept, LINE_ENDS_AS_IS);
    for (std::size_t i = from; i < to; ++i) {
      const ConcordanceLine& line = lines[i];
      write_tsv_field(tsv, line.file);
      tsv.write_format("\t%d\t", {static_cast<std::int64_t>(line.line)});
      write_tsv_field(tsv, as_shown(line.left));
      tsv.write("\t");
      write_tsv_field(tsv, line.word);
      tsv.write("\t");
      write_tsv_field(tsv, as_shown(line.right));
      tsv.write("\n");
    }
    tsv.flush();
  });
}
bool write_concordance_json(const std::vector<ConcordanceLine>& lines, OutputStream& out) {
  return write_json_array(out, lines.size(), [&](BufferedWriter& json, std::size_t i) {
    const ConcordanceLine& line = lines[i];
    json.write("\"file\": ");
    write_json_text(json, line.file, true);
    json.write_format(", \"line\": %d, \"offset\": %d, \"left\": ",
                      {static_cast<std::int64_t>(line.line), static_cast<std::int64_t>(line.offset)});
    write_json_text(json, as_shown(line.left), line.utf8);
    json.write(", \"word\": ");
    write_json_text(json, line.word, line.utf8);
    json.write(", \"right\": ");
    write_json_text(json, as_shown(line.right), line.utf8);
  });
}
