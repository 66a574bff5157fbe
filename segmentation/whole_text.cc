#include "segmentation/whole_text.h"

#include <cstdlib>
#include <cstring>

#include "dictionary/utf8.h"
#include "io/text_memory.h"
#include "io/text_source.h"

WholeText::~WholeText() { std::free(data); }

void WholeText::append(const unsigned char* bytes, std::size_t count) {
  reserve_text_memory(data, capacity, size + count);
  if (count > 0) std::memcpy(data + size, bytes, count);
  size += count;
}

bool read_whole_text(TextSource& source, WholeText& text) {
  static constexpr unsigned char LINE_END = '\n';
  if (text.size > 0) text.append(&LINE_END, 1);
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) text.append(data, size);
  if (source.left_out_mark()) ++text.marks;
  return !source.failed();
}

UnicodeEncoding encoding_of(const WholeText& text) {
  const Utf8Counts counts = count_utf8(text.data, text.size);
  return decides_utf8(counts, text.marks) || counts.ill_formed == 0 ? UNICODE_FROM_UTF8 : UNICODE_FROM_WINDOWS_1251;
}
