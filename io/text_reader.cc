#include "io/text_reader.h"

#include <cstring>

namespace {
constexpr unsigned char CR = '\r';
constexpr unsigned char LF = '\n';
constexpr unsigned char CTRL_Z = 0x1A;
}  // namespace

std::size_t fold_line_ends(unsigned char* text, std::size_t size, bool more_may_follow, bool* cr_held) {
  unsigned char* const end = text + size;
  auto* in = static_cast<unsigned char*>(std::memchr(text, CR, size));
  if (in == nullptr) return size;
  unsigned char* out = in;
  while (in < end) {  // `in` points at a CR
    if (in + 1 == end) {
      if (more_may_follow) {
        *cr_held = true;
      } else {
        *out++ = CR;
      }
      break;
    }
    if (in[1] != LF) *out++ = CR;
    ++in;
    auto* next = static_cast<unsigned char*>(std::memchr(in, CR, static_cast<std::size_t>(end - in)));
    if (next == nullptr) next = end;
    std::memmove(out, in, static_cast<std::size_t>(next - in));
    out += next - in;
    in = next;
  }
  return static_cast<std::size_t>(out - text);
}

TextReader::TextReader(InputStream& stream, TextMode mode, std::size_t block_size)
    : stream_(stream), mode_(mode), block_size_(block_size), buffer_(new unsigned char[block_size + 1]) {}

void TextReader::decode_utf16_after_mark() {
  while (first_size_ < sizeof first_ && !raw_ended_) {
    const long n = stream_.read(first_ + first_size_, sizeof first_ - first_size_);
    if (n <= 0) {
      // The end, or a read error, which the next read meets again.
      raw_ended_ = n == 0;
      break;
    }
    first_size_ += static_cast<std::size_t>(n);
  }
  if (first_size_ < sizeof first_) return;
  if (first_[0] == 0xFF && first_[1] == 0xFE) {
    utf16_ = UTF16_LE;
  } else if (first_[0] == 0xFE && first_[1] == 0xFF) {
    utf16_ = UTF16_BE;
  } else {
    return;
  }
  // The decoded text of a block takes at most three bytes for every two.
  raw_.reset(new unsigned char[block_size_ + 1]);
  buffer_.reset(new unsigned char[1 + block_size_ / 2 * 3 + 16]);
}

// The stream's bytes, the first ones that were looked at included; 0 at the
// end, negative after a read error.
long TextReader::read_raw(unsigned char* into, std::size_t size) {
  if (first_size_ > 0) {
    const std::size_t n = first_size_ < size ? first_size_ : size;
    std::memcpy(into, first_, n);
    std::memmove(first_, first_ + n, first_size_ - n);
    first_size_ -= n;
    return static_cast<long>(n);
  }
  if (raw_ended_) return 0;
  return stream_.read(into, size);
}

namespace {

unsigned char* put_utf8(unsigned char* out, std::uint32_t code) {
  if (code < 0x80) {
    *out++ = static_cast<unsigned char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | (code >> 6));
    *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<unsigned char>(0xE0 | (code >> 12));
    *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xF0 | (code >> 18));
    *out++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
  }
  return out;
}

constexpr std::uint32_t REPLACEMENT = 0xFFFD;

}  // namespace

// The next decoded bytes: at least one, or 0 at the end, negative after a
// read error. A unit or a surrogate pair may be cut by the end of a read; its
// first part waits for the rest. At the end, what waits is ill-formed.
long TextReader::read_utf16(unsigned char* into) {
  unsigned char* out = into;
  while (out == into) {
    if (utf16_ended_) return 0;
    const long n = read_raw(raw_.get(), block_size_);
    if (n < 0) return n;
    if (n == 0) {
      utf16_ended_ = true;
      if (high_surrogate_ != 0) out = put_utf8(out, REPLACEMENT);
      if (odd_byte_ >= 0) out = put_utf8(out, REPLACEMENT);
      high_surrogate_ = 0;
      odd_byte_ = -1;
      break;
    }
    const unsigned char* in = raw_.get();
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
          utf16_ == UTF16_LE ? (second_byte << 8) | first_byte : (first_byte << 8) | second_byte;
      if (high_surrogate_ != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          out = put_utf8(out, 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
          high_surrogate_ = 0;
          continue;
        }
        out = put_utf8(out, REPLACEMENT);
        high_surrogate_ = 0;
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
      } else {
        out = put_utf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? REPLACEMENT : unit);
      }
    }
  }
  return static_cast<long>(out - into);
}

bool TextReader::read_decoded() {
  for (;;) {
    if (ctrl_z_seen_ || failed_) return false;
    unsigned char* raw = buffer_.get() + 1;
    long n = utf16_ != NOT_UTF16 ? read_utf16(raw) : read_raw(raw, block_size_);
    if (n < 0) {
      // The text cannot go on; a CR held back is lost with the rest.
      failed_ = true;
      cr_held_ = false;
      return false;
    }
    std::size_t size = static_cast<std::size_t>(n);
    if (mode_ == TEXT_FILE && size > 0) {
      if (void* stop = std::memchr(raw, CTRL_Z, size)) {
        size = static_cast<std::size_t>(static_cast<unsigned char*>(stop) - raw);
        ctrl_z_seen_ = true;
      }
    }
    bool more_may_follow = n > 0 && !ctrl_z_seen_;
    unsigned char* text = raw;
    if (cr_held_) {
      cr_held_ = false;
      *--text = CR;
      ++size;
    }
    size = fold_line_ends(text, size, more_may_follow, &cr_held_);
    if (size > 0) {
      pos_ = static_cast<std::size_t>(text - buffer_.get());
      end_ = pos_ + size;
      // An end of input that settled a held CR still ends the text after it.
      // At a terminal that end (Ctrl+D) is reported by this one read alone:
      // the next read waits for the keyboard again, so it must not be lost.
      if (n == 0) end_pending_ = true;
      return true;
    }
    if (!more_may_follow) return false;
    // Only a CR came, and its partner is still to be read.
  }
}

bool TextReader::fill() {
  if (pos_ < end_) return true;
  if (end_pending_) return false;
  if (read_decoded()) return true;
  end_pending_ = true;
  return false;
}

bool TextReader::next_block(const unsigned char** data, std::size_t* size) {
  if (!fill()) {
    end_pending_ = false;
    return false;
  }
  *data = buffer_.get() + pos_;
  *size = end_ - pos_;
  pos_ = end_;
  return true;
}

int TextReader::read_byte() {
  if (!fill()) {
    end_pending_ = false;
    return END_OF_TEXT;
  }
  return buffer_[pos_++];
}

int TextReader::peek_byte() { return fill() ? buffer_[pos_] : END_OF_TEXT; }

bool TextReader::skip_line() {
  for (;;) {
    if (!fill()) {
      end_pending_ = false;
      return false;
    }
    unsigned char* start = buffer_.get() + pos_;
    if (void* line_end = std::memchr(start, LF, end_ - pos_)) {
      pos_ += static_cast<std::size_t>(static_cast<unsigned char*>(line_end) - start) + 1;
      return true;
    }
    pos_ = end_;
  }
}
