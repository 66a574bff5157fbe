/*
 * Joins sources in one heap block, each append copying its source's blocks behind the bytes
 * already there.
 */
#include "io/text_block.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "io/text_memory.h"
#include "io/text_source.h"

TextBlock::~TextBlock() { std::free(data_); }

void TextBlock::put(const unsigned char* bytes, std::size_t count) {
  reserve_text_memory(data_, capacity_, size_ + count);
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
}

bool TextBlock::append(TextSource& source) {
  static constexpr unsigned char LINE_END = '\n';
  // Goes in even if the earlier text ends in a line end or this source proves empty.
  if (size_ > 0) put(&LINE_END, 1);
  source.skip_byte_order_mark();
  const unsigned char* block;
  std::size_t block_size;
  while (source.next_block(&block, &block_size)) put(block, block_size);
  if (source.left_out_mark()) ++marks_;
  return !source.failed();
}
