/*
 * Writes one list of keywords in three forms that carry the same seven figures in the same order.
 * TSV and CSV share write_table and differ in the separator, the line end and the function that
 * escapes the word; JSON takes its frame from write_json_array and names its keys itself. A new
 * column therefore has to be added to COLUMNS, to write_figures and to the JSON writer.
 */
#include "formats/keyword_table.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/export_formats.h"
#include "formats/json_array.h"
#include "io/writer.h"

namespace {

constexpr const char* COLUMNS[] = {"word", "count", "reference_count", "per_million", "reference_per_million",
                                   "log_likelihood", "log_ratio"};

std::string figure(double value) {
  // Negative zero also compares equal to 0, so it is caught here.
  if (value == 0) return "0";  // never "-0"
  // 32 characters are enough: the shortest form of a finite double takes at most 24, as in
  // -2.2250738585072014e-308.
  char digits[32];
  const auto done = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, done.ptr);
}

// The figures after the word, each after `separator`.
void write_figures(BufferedWriter& out, const Keyword& keyword, std::string_view separator) {
  // The separator comes first because the word already stands on the line. The order of the
  // figures must follow COLUMNS from its second entry on.
  out.write(separator);
  out.write_number(keyword.count);
  out.write(separator);
  out.write_number(keyword.reference_count);
  for (double value : {keyword.per_million, keyword.reference_per_million, keyword.log_likelihood, keyword.log_ratio}) {
    out.write(separator);
    out.write(figure(value));
  }
}

void write_header(BufferedWriter& out, std::string_view separator, std::string_view line_end) {
  for (const char* column : COLUMNS) {
    // Compares pointers, not text: only the first entry goes without a separator before it.
    if (column != COLUMNS[0]) out.write(separator);
    out.write(column);
  }
  out.write(line_end);
}

// The header and a line a word, the fields apart by `separator`, the word
// written by `field`.
bool write_table(const std::vector<Keyword>& keywords, OutputStream& out, std::string_view separator,
                 std::string_view line_end, void (*field)(BufferedWriter&, std::string_view)) {
  BufferedWriter table(out, LINE_ENDS_AS_IS);
  write_header(table, separator, line_end);
  for (const Keyword& keyword : keywords) {
    field(table, keyword.word);
    write_figures(table, keyword, separator);
    table.write(line_end);
  }
  return table.flush();
}

}  // namespace

bool write_keywords_tsv(const std::vector<Keyword>& keywords, OutputStream& out) {
  return write_table(keywords, out, "\t", "\n", write_tsv_field);
}

bool write_keywords_csv(const std::vector<Keyword>& keywords, OutputStream& out) {
  return write_table(keywords, out, ",", "\r\n", write_csv_field);
}

bool write_keywords_json(const std::vector<Keyword>& keywords, OutputStream& out) {
  // Capturing by reference is fine, as write_json_array calls the function only before it returns.
  return write_json_array(out, keywords.size(), [&](BufferedWriter& json, std::size_t i) {
    const Keyword& keyword = keywords[i];
    json.write("\"word\": ");
    write_json_text(json, keyword.word, true);
    json.write_format(", \"count\": %d, \"reference_count\": %d", {keyword.count, keyword.reference_count});
    json.write(", \"per_million\": " + figure(keyword.per_million));
    json.write(", \"reference_per_million\": " + figure(keyword.reference_per_million));
    json.write(", \"log_likelihood\": " + figure(keyword.log_likelihood));
    json.write(", \"log_ratio\": " + figure(keyword.log_ratio));
  });
}
