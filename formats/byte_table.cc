/*
 * Turns the 256 byte counts into TSV, CSV or JSON text. The three writers share one walk over the
 * counts, which hands them a name and a count at a time, and differ in the text they put around
 * these. Success is known from the final flush, whose result they return.
 */
#include "formats/byte_table.h"

#include <string_view>

#include "formats/escaping.h"
#include "io/writer.h"

namespace {

// Calls `line` with the name (0x41) and the count of each byte value that
// occurs, in increasing order.
template <typename Line>
void for_each_byte(const ByteCounts& counts, Line line) {
  for (int b = 0; b < 256; ++b) {
    if (counts[b] == 0) continue;
    // The view passed on points into this string, so `line` has to use it before returning.
    const std::string name = "0x" + hex_digits(static_cast<unsigned>(b), 2, true);
    line(std::string_view(name), counts[b]);
  }
}

}  // namespace

bool write_bytes_tsv(const ByteCounts& counts, OutputStream& out) {
  BufferedWriter tsv(out, LINE_ENDS_AS_IS);
  for_each_byte(counts, [&](std::string_view name, std::uint64_t count) { tsv.write_format("%d\t%s\n", {count, name}); });
  return tsv.flush();
}

bool write_bytes_csv(const ByteCounts& counts, OutputStream& out) {
  BufferedWriter csv(out, LINE_ENDS_AS_IS);
  csv.write("byte,count\r\n");
  for_each_byte(counts, [&](std::string_view name, std::uint64_t count) { csv.write_format("%s,%d\r\n", {name, count}); });
  return csv.flush();
}

bool write_bytes_json(const ByteCounts& counts, OutputStream& out) {
  BufferedWriter json(out, LINE_ENDS_AS_IS);
  // An entry is preceded by "[\n" if it is the first and by ",\n" otherwise; with no entries this
  // still starts with '[', and the end becomes "[]\n".
  const char* before = "[\n";
  for_each_byte(counts, [&](std::string_view name, std::uint64_t count) {
    json.write(before);
    json.write_format("  {\"byte\": \"%s\", \"count\": %d}", {name, count});
    before = ",\n";
  });
  json.write(*before == '[' ? "[]\n" : "\n]\n");
  return json.flush();
}
