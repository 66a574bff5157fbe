#include "io/utf16_stream.h"

#include <algorithm>
#include <cstring>

#include "host/utf8_encoding.h"

namespace {

constexpr std::uint32_t REPLACEMENT = 0xFFFD;

}  // namespace

Utf16Stream::Utf16Stream(InputStream& raw, std::size_t block_size) : raw_(raw), block_size_(block_size) {}

Utf16Mark Utf16Stream::find_mark() {
  while (first_size_ < sizeof first_ && !raw_ended_) {
    const long n = raw_.read(first_ + first_size_, sizeof first_ - first_size_);
    if (n <= 0) {
      // The end, or a read error, which the next read meets again.
      raw_ended_ = n == 0;
      break;
    }
    first_size_ += static_cast<std::size_t>(n);
  }
  if (first_size_ < sizeof first_) return NO_UTF16_MARK;
  if (first_[0] == 0xFF && first_[1] == 0xFE) return UTF16_LITTLE_ENDIAN;
  if (first_[0] == 0xFE && first_[1] == 0xFF) return UTF16_BIG_ENDIAN;
  return NO_UTF16_MARK;
}

void Utf16Stream::decode() {
  decoding_ = find_mark();
  if (decoding_ != NO_UTF16_MARK) block_.reset(new unsigned char[block_size_ + 1]);
}

long Utf16Stream::read(unsigned char* into, std::size_t capacity) {
  return decoding_ != NO_UTF16_MARK ? read_decoded(into, capacity) : read_raw(into, capacity);
}

// The stream's bytes, the first ones that were looked at included; 0 at the
// end, negative after a read error.
long Utf16Stream::read_raw(unsigned char* into, std::size_t size) {
  if (first_size_ > 0) {
    const std::size_t n = first_size_ < size ? first_size_ : size;
    std::memcpy(into, first_, n);
    std::memmove(first_, first_ + n, first_size_ - n);
    first_size_ -= n;
    return static_cast<long>(n);
  }
  if (raw_ended_) return 0;
  return raw_.read(into, size);
}

// The next decoded bytes: at least one, or 0 at the end, negative after a
// read error. A unit or a surrogate pair may be cut by the end of a read; its
// first part waits for the rest. At the end, what waits is ill-formed.
//
// n bytes of the stream, with a byte held from the read before, are at most
// (n + 1) / 2 units of three bytes each, and a high surrogate held from
// before adds three more: a read takes no more of the stream than fits in
// `capacity` so. At the end, what waits gives six bytes at most.
long Utf16Stream::read_decoded(unsigned char* into, std::size_t capacity) {
  const std::size_t fits = capacity >= 16 ? (capacity - 16) / 3 * 2 + 1 : 1;
  const std::size_t size = std::min(block_size_, fits);
  unsigned char* out = into;
  while (out == into) {
    if (decoded_to_end_) return 0;
    const long n = read_raw(block_.get(), size);
    if (n < 0) return n;
    if (n == 0) {
      decoded_to_end_ = true;
      if (high_surrogate_ != 0) out += put_utf8(REPLACEMENT, out);
      if (odd_byte_ >= 0) out += put_utf8(REPLACEMENT, out);
      high_surrogate_ = 0;
      odd_byte_ = -1;
      break;
    }
    const unsigned char* in = block_.get();
    const unsigned char* const end = in + n;
    while (in < end) {
      unsigned first_byte;
      if (odd_byte_ >= 0) {
        first_byte = static_cast<unsigned>(odd_byte_);
        odd_byte_ = -1;
      } else {
        first_byte = *in++;
        if (in == end) {
          odd_byte_ = static_cast<int>(first_byte);
          break;
        }
      }
      const unsigned second_byte = *in++;
      const std::uint32_t unit =
          decoding_ == UTF16_LITTLE_ENDIAN ? (second_byte << 8) | first_byte : (first_byte << 8) | second_byte;
      if (high_surrogate_ != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          out += put_utf8(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00), out);
          high_surrogate_ = 0;
          continue;
        }
        out += put_utf8(REPLACEMENT, out);
        high_surrogate_ = 0;
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
      } else {
        out += put_utf8(unit >= 0xDC00 && unit <= 0xDFFF ? REPLACEMENT : unit, out);
      }
    }
  }
  return static_cast<long>(out - into);
}
