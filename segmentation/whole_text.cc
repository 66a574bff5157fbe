#include "segmentation/whole_text.h"

#include "dictionary/utf8.h"
#include "io/text_source.h"

bool read_whole_text(TextSource& source, WholeText& text) {
  if (!text.bytes.empty()) text.bytes += '\n';
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) text.bytes.append(reinterpret_cast<const char*>(data), size);
  if (source.left_out_mark()) ++text.marks;
  return !source.failed();
}

UnicodeEncoding encoding_of(const WholeText& text) {
  const Utf8Counts counts =
      count_utf8(reinterpret_cast<const unsigned char*>(text.bytes.data()), text.bytes.size());
  return decides_utf8(counts, text.marks) || counts.ill_formed == 0 ? UNICODE_FROM_UTF8 : UNICODE_FROM_WINDOWS_1251;
}
