#include "io/text_block.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/host.h"
#include "io/text_source.h"

TextBlock::~TextBlock() { std::free(data_); }

void TextBlock::put(const unsigned char* bytes, std::size_t count) {
  if (size_ + count > capacity_) {
    std::size_t capacity = capacity_ < 65536 ? 65536 : capacity_;
    while (capacity < size_ + count) capacity *= 2;
    auto* larger = static_cast<unsigned char*>(std::realloc(data_, capacity));
    if (larger == nullptr) throw std::bad_alloc();
    data_ = larger;
    capacity_ = capacity;
    // A text of a hundred megabytes then faults in a few hundred pages
    // rather than tens of thousands.
    advise_large_pages(data_, capacity_);
  }
  std::memcpy(data_ + size_, bytes, count);
  size_ += count;
}

bool TextBlock::append(TextSource& source) {
  static constexpr unsigned char LINE_END = '\n';
  if (size_ > 0) put(&LINE_END, 1);
  source.skip_byte_order_mark();
  const unsigned char* block;
  std::size_t block_size;
  while (source.next_block(&block, &block_size)) put(block, block_size);
  if (source.left_out_mark()) ++marks_;
  return !source.failed();
}
