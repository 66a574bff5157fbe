#include "letters/text_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "io/text_source.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// A block of many megabytes is asked to take large (2 MiB) pages, which
// Linux gives on asking where transparent huge pages are in their usual
// "madvise" mode: a text of hundreds of megabytes then faults in a few
// hundred pages rather than tens of thousands. The ask covers every page the
// block touches, so that its mapping stays one, which realloc can move
// whole; it is only a hint, harmless on a neighbour's page.
void ask_for_large_pages(unsigned char* data, std::size_t capacity) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (capacity < (std::size_t{2} << 20)) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + capacity + page - 1) / page * page;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)capacity;
#endif
}

}  // namespace

TextBlock::~TextBlock() { std::free(data_); }

void TextBlock::put(const unsigned char* bytes, std::size_t count) {
  if (size_ + count > capacity_) {
    std::size_t capacity = capacity_ < 65536 ? 65536 : capacity_;
    while (capacity < size_ + count) capacity *= 2;
    auto* larger = static_cast<unsigned char*>(std::realloc(data_, capacity));
    if (larger == nullptr) throw std::bad_alloc();
    data_ = larger;
    capacity_ = capacity;
    ask_for_large_pages(data_, capacity_);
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
