/*
 * Writes a two-line header, then the entries as they stand: `order` only picks the header line and
 * sorts nothing, so it must match the dictionary's present order.
 */
#include "formats/dictionary_file.h"

#include "formats/texts.h"
#include "io/writer.h"

bool write_dictionary_file(const Dictionary& dictionary, SortOrder order, const char* source, OutputStream& out) {
  BufferedWriter file(out, LINE_ENDS_CRLF);
  file.write_format(FILE_SOURCE_LINE, {source});
  file.write(FILE_ORDER_LINES[order]);
  if (dictionary.size == 0) file.write(FILE_NO_WORDS);
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    file.write_format(FILE_ENTRY_LINE, {static_cast<std::uint64_t>(i + 1), dictionary.words[i], dictionary.counts[i]});
  }
  return file.flush();
}
