/*
 * Writes the summary's seven figures per line as aligned columns, TSV or JSON. Each writer gets
 * its cells as finished strings from cells_of, whose order must match FIGURES, since headings and
 * JSON keys are paired with cells by position alone. The aligned form needs two passes, one to
 * measure every cell and one to write; the other two write line by line.
 */
#include "formats/summary_table.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "formats/escaping.h"
#include "io/writer.h"

namespace {

constexpr std::array<const char*, 7> FIGURES = {
    "words", "types", "ttr", "hapax", "sentences", "mean_word_length", "mean_sentence_length",
};

// A ratio or mean with four decimals, written with a full stop whatever the
// locale.
std::string decimal(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  return std::string(text, result.ptr);
}

std::array<std::string, 7> cells_of(const TextSummary& s) {
  return {std::to_string(s.words),     std::to_string(s.types),     decimal(type_token_ratio(s)),
          std::to_string(s.hapax),     std::to_string(s.sentences), decimal(mean_word_length(s)),
          decimal(mean_sentence_length(s))};
}

// The total's own file field is ignored here.
std::string name_of(const SummaryLine& line) { return line.is_total ? "total" : line.file; }

// A file's name as a JSON string; its bytes are taken as UTF-8, with quotes,
// backslashes and control bytes escaped.
std::string json_name(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name) {
    // Where char is signed, a byte from 0x80 up would be negative, pass the test for control bytes
    // and be escaped; as unsigned it goes through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      quoted += "\\u" + hex_digits(byte, 4, false);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

bool write_summary_columns(const std::vector<SummaryLine>& lines, OutputStream& out) {
  std::vector<std::array<std::string, 7>> rows;
  std::array<std::size_t, 7> widths{};
  // Starting from the headings' lengths keeps a column at least as wide as its title, and the
  // padding in put_row from going below zero.
  for (std::size_t i = 0; i < FIGURES.size(); ++i) widths[i] = std::string(FIGURES[i]).size();
  for (const SummaryLine& line : lines) {
    rows.push_back(cells_of(line.figures));
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], rows.back()[i].size());
  }
  BufferedWriter writer(out, LINE_ENDS_AS_IS);
  // Generic because the heading row holds C strings and the others std::string; each cell is
  // copied into a std::string to have its size.
  auto put_row = [&](const auto& cells, const std::string& name) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string cell = cells[i];
      if (i > 0) text += ' ';
      // A cell "42" under the heading "words", if no cell is wider, gets 5 - 2 = 3 blanks before
      // it.
      text.append(widths[i] - cell.size(), ' ').append(cell);
    }
    if (!name.empty()) text.append(" ").append(name);
    writer.write(text + "\n");
  };
  put_row(FIGURES, "file");
  for (std::size_t i = 0; i < lines.size(); ++i) put_row(rows[i], lines[i].file == "-" ? "" : name_of(lines[i]));
  return writer.flush();
}

bool write_summary_tsv(const std::vector<SummaryLine>& lines, OutputStream& out) {
  BufferedWriter writer(out, LINE_ENDS_AS_IS);
  std::string header = "file";
  for (const char* figure : FIGURES) header.append("\t").append(figure);
  writer.write(header + "\n");
  for (const SummaryLine& line : lines) {
    std::string text = name_of(line);
    for (const std::string& cell : cells_of(line.figures)) text.append("\t").append(cell);
    writer.write(text + "\n");
  }
  return writer.flush();
}

bool write_summary_json(const std::vector<SummaryLine>& lines, OutputStream& out) {
  BufferedWriter writer(out, LINE_ENDS_AS_IS);
  // An empty list is complete with this write: the loop does not run and the closing bracket is
  // skipped.
  writer.write(lines.empty() ? "[]\n" : "[\n");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::array<std::string, 7> cells = cells_of(lines[i].figures);
    std::string text = "  {\"file\": " + (lines[i].is_total ? std::string("null") : json_name(lines[i].file));
    // The cells go in without quotes, so they are JSON numbers.
    for (std::size_t k = 0; k < cells.size(); ++k) text.append(", \"").append(FIGURES[k]).append("\": ").append(cells[k]);
    text += i + 1 < lines.size() ? "},\n" : "}\n";
    writer.write(text);
  }
  if (!lines.empty()) writer.write("]\n");
  return writer.flush();
}
