// The bytes under the text mode: a stream read as it is, or, when it starts
// with a UTF-16 byte-order mark and is asked to, decoded from UTF-16 to
// UTF-8. The text mode's rules (io/text_reader.h) apply to what comes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/host.h"

/// The byte-order mark a stream starts with.
enum Utf16Mark {
  NO_UTF16_MARK = 0,
  UTF16_LITTLE_ENDIAN = 1,  // FF FE
  UTF16_BIG_ENDIAN = 2,     // FE FF
};

class Utf16Stream : public InputStream {
 public:
  /// Reads `raw` in blocks of `block_size` bytes.
  Utf16Stream(InputStream& raw, std::size_t block_size);

  /// Called before anything is read: the mark the stream starts with. Its
  /// first two bytes are read to tell, and handed out all the same.
  Utf16Mark find_mark();
  /// After find_mark found a mark: the stream is decoded from then on, the
  /// mark becoming EF BB BF; an ill-formed unit (a lone surrogate, an odd
  /// last byte) becomes U+FFFD.
  void decode();

  /// Room for what one read decodes from a block of `block_size` bytes.
  static std::size_t decoded_capacity(std::size_t block_size) { return block_size / 2 * 3 + 16; }

  /// Up to `capacity` bytes, at least one; 0 at the end, -1 after a read
  /// error. While decoding, `capacity` is at least decoded_capacity(1), and
  /// decoded_capacity(block_size) takes in a whole block.
  long read(unsigned char* into, std::size_t capacity) override;

 private:
  long read_raw(unsigned char* into, std::size_t size);
  long read_decoded(unsigned char* into, std::size_t capacity);

  InputStream& raw_;
  std::size_t block_size_;
  // The stream's first bytes, read to look for a mark, until they are handed
  // out; and whether the stream ended while they were read.
  unsigned char first_[2] = {};
  std::size_t first_size_ = 0;
  bool raw_ended_ = false;
  // Decoding: the stream's bytes, a byte whose partner is still to come, a
  // high surrogate waiting for its low one.
  Utf16Mark decoding_ = NO_UTF16_MARK;
  std::unique_ptr<unsigned char[]> block_;
  int odd_byte_ = -1;
  std::uint32_t high_surrogate_ = 0;
  bool decoded_to_end_ = false;
};
