/*
 * Gathers sources block by block into one string, whose UTF-8 counts then choose its encoding.
 */
#include "segmentation/whole_text.h"

#include "dictionary/utf8.h"
#include "io/text_source.h"

bool read_whole_text(TextSource& source, std::string& text) {
  if (!text.empty()) text += '\n';
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) text.append(reinterpret_cast<const char*>(data), size);
  // After a read error, `text` still keeps the blocks appended before it.
  return !source.failed();
}

UnicodeEncoding encoding_of(const std::string& text) {
  const Utf8Counts counts = count_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // A tie such as 2 and 2 gives Windows-1251; only 0 and 0 gives UTF-8.
  return counts.well_formed > counts.ill_formed || counts.ill_formed == 0 ? UNICODE_FROM_UTF8
                                                                          : UNICODE_FROM_WINDOWS_1251;
}
