#include "formats/concordance_lines.h"

#include <algorithm>
#include <string>

#include "formats/export_formats.h"
#include "formats/json_array.h"
#include "io/writer.h"

namespace {

// The context as shown: a line end, a tab or another blank control byte is
// one blank.
std::string as_shown(std::string_view context) {
  std::string shown(context);
  for (char& c : shown) {
    if (c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f') c = ' ';
  }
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
std::string left_column(const ConcordanceLine& line) {
  std::string left = as_shown(line.left);
  while (!left.empty() && left.back() == ' ') left.pop_back();
  return left;
}

std::string place_of(const ConcordanceLine& line) {
  return std::string(line.file) + ':' + std::to_string(line.line) + ':';
}

}  // namespace

bool write_concordance_columns(const std::vector<ConcordanceLine>& lines, OutputStream& out) {
  std::size_t place_width = 0;
  std::size_t left_width = 0;
  for (const ConcordanceLine& line : lines) {
    place_width = std::max(place_width, width_of(place_of(line), true));
    left_width = std::max(left_width, width_of(left_column(line), line.utf8));
  }
  BufferedWriter columns(out, LINE_ENDS_AS_IS);
  for (const ConcordanceLine& line : lines) {
    const std::string place = place_of(line);
    const std::string left = left_column(line);
    columns.write(place);
    columns.write(std::string(place_width - width_of(place, true) + 1 + left_width - width_of(left, line.utf8), ' '));
    columns.write(left);
    columns.write(" ");
    columns.write(line.word);
    // What follows the word, its punctuation too, as the text has it.
    columns.write(as_shown(line.right));
    columns.write("\n");
  }
  return columns.flush();
}

bool write_concordance_tsv(const std::vector<ConcordanceLine>& lines, OutputStream& out) {
  BufferedWriter tsv(out, LINE_ENDS_AS_IS);
  for (const ConcordanceLine& line : lines) {
    write_tsv_field(tsv, line.file);
    tsv.write_format("\t%d\t", {static_cast<std::int64_t>(line.line)});
    write_tsv_field(tsv, as_shown(line.left));
    tsv.write("\t");
    write_tsv_field(tsv, line.word);
    tsv.write("\t");
    write_tsv_field(tsv, as_shown(line.right));
    tsv.write("\n");
  }
  return tsv.flush();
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
