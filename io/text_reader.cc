#include "io/text_reader.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr unsigned char CR = '\r';
constexpr unsigned char LF = '\n';
constexpr unsigned char CTRL_Z = 0x1A;

// A block is read to an address on a cache line's start, with room before
// it for a held CR: the system copies to a misaligned one at less than half
// the speed.
constexpr std::size_t CACHE_LINE = 64;

std::size_t aligned_start(const unsigned char* buffer) {
  return CACHE_LINE - reinterpret_cast<std::uintptr_t>(buffer) % CACHE_LINE;
}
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
    : stream_(stream, block_size),
      mode_(mode),
      capacity_(block_size),
      buffer_(new unsigned char[CACHE_LINE + block_size]),
      start_(aligned_start(buffer_.get())) {}

void TextReader::decode_utf16_after_mark() {
  if (stream_.find_mark() == NO_UTF16_MARK) return;
  stream_.decode();
  capacity_ = Utf16Stream::decoded_capacity(capacity_);
  buffer_.reset(new unsigned char[CACHE_LINE + capacity_]);
  start_ = aligned_start(buffer_.get());
}

void TextReader::keep_utf16_as_bytes() {
  if (stream_.find_mark() != NO_UTF16_MARK) mode_ = TEXT_BYTES;
}

bool TextReader::read_decoded() {
  for (;;) {
    if (ctrl_z_seen_ || failed_) return false;
    unsigned char* raw = buffer_.get() + start_;
    long n = stream_.read(raw, capacity_);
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
    if (mode_ == TEXT_BYTES) {
      if (n == 0) return false;
      pos_ = start_;
      end_ = pos_ + size;
      return true;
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
