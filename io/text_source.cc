#include "io/text_source.h"

#include <algorithm>
#include <cstring>

bool TextSource::next_block(const unsigned char** data, std::size_t* size) {
  read_yet_ = true;
  if (looking_for_mark_) return first_block(data, size);
  if (rest_size_ > 0) {
    *data = rest_;
    *size = rest_size_;
    rest_size_ = 0;
    return true;
  }
  return !ended_ && read_block(data, size);
}

bool TextSource::read_block(const unsigned char** data, std::size_t* size) {
  return keyboard_ != nullptr ? keyboard_->next_block(data, size) : reader_->next_block(data, size);
}

// The three bytes of a mark may come in more than one block (a pipe can hand
// them over one by one), so they are gathered before they are judged. The
// end of the text is remembered: at a terminal, reading again after it would
// wait for a further text.
bool TextSource::first_block(const unsigned char** data, std::size_t* size) {
  looking_for_mark_ = false;
  if (reader_ != nullptr) reader_->decode_utf16_after_mark();
  std::size_t held = 0;
  const unsigned char* block = nullptr;
  std::size_t block_size = 0;
  while (held < sizeof start_) {
    if (!read_block(&block, &block_size)) {
      ended_ = true;
      block_size = 0;
      break;
    }
    std::size_t take = std::min(sizeof start_ - held, block_size);
    std::memcpy(start_ + held, block, take);
    held += take;
    block += take;
    block_size -= take;
  }
  static constexpr unsigned char MARK[3] = {0xEF, 0xBB, 0xBF};
  if (held == sizeof start_ && std::memcmp(start_, MARK, sizeof MARK) == 0) {
    held = 0;
    mark_left_out_ = true;
  }
  rest_ = block;
  rest_size_ = block_size;
  if (held > 0) {
    *data = start_;
    *size = held;
    return true;
  }
  return next_block(data, size);
}
