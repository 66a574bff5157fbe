// Reading a byte stream as text: each CR LF pair is one line end (LF), a CR on
// its own is an ordinary byte, and in a file a byte 0x1A ends the text. A
// stream in UTF-16, asked for, is decoded to UTF-8 first (io/utf16_stream.h),
// and those rules apply to the decoded text.
#pragma once

#include <cstddef>
#include <memory>

#include "host/host.h"
#include "io/utf16_stream.h"

/// What read_byte and peek_byte return at the end of a text.
constexpr int END_OF_TEXT = -1;

/// Where the text ends besides the true end of the stream.
enum TextMode {
  TEXT_CONSOLE = 0,  // only the end of input ends the text
  TEXT_FILE = 1,     // a byte 0x1A ends it too, and nothing after it is read
  TEXT_BYTES = 2,    // no rule: every byte as it is, to the end of the stream
};

class TextReader {
 public:
  static constexpr std::size_t DEFAULT_BLOCK_SIZE = 256 * 1024;

  TextReader(InputStream& stream, TextMode mode, std::size_t block_size = DEFAULT_BLOCK_SIZE);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// Hands out all decoded bytes waiting (reading more if none wait) and
  /// consumes them; returns false at the end of the text or after a read error.
  bool next_block(const unsigned char** data, std::size_t* size);
  /// Consumes and returns the next byte (0 to 255), or END_OF_TEXT.
  int read_byte();
  /// Returns the next byte, or END_OF_TEXT, and leaves it to be read.
  int peek_byte();
  /// Drops bytes through the next line end; returns false if the text ended first.
  bool skip_line();
  /// Called before anything is read: when the stream starts with a UTF-16
  /// byte-order mark (FF FE little-endian, FE FF big-endian), the text is
  /// the stream decoded from UTF-16 to UTF-8, the mark becoming EF BB BF; an
  /// ill-formed unit (a lone surrogate, an odd last byte) becomes U+FFFD.
  /// Otherwise the bytes are read as they are.
  void decode_utf16_after_mark();
  /// Called before anything is read: when the stream starts with a UTF-16
  /// byte-order mark, the text is every byte of the stream as it is, in
  /// TEXT_BYTES: the text mode's rules belong to the decoded text, and a
  /// byte 0x1A or CR LF among the halves of its units is none of theirs.
  void keep_utf16_as_bytes();

  /// True when decoded bytes are waiting, so reading goes on without a wait.
  bool has_buffered() const { return pos_ < end_; }
  /// True once a read of the stream has failed; the text ends there.
  bool failed() const { return failed_; }

 private:
  // Makes decoded bytes wait in the buffer; false at the end of the text, which
  // is then pending until a read consumes it.
  bool fill();
  bool read_decoded();

  Utf16Stream stream_;
  TextMode mode_;
  std::size_t capacity_;                     // what one read of the stream may hand out
  std::unique_ptr<unsigned char[]> buffer_;  // room before each block for a held CR
  std::size_t start_;                        // where a block is read to in buffer_, at least 1
  std::size_t pos_ = 0;                      // decoded bytes wait in buffer_[pos_, end_)
  std::size_t end_ = 0;
  bool cr_held_ = false;      // the stream's last byte was a CR; whether it is half of a
                              // CR LF pair depends on the next byte
  bool end_pending_ = false;  // the end of the text was seen and not yet consumed
  bool ctrl_z_seen_ = false;
  bool failed_ = false;
};

/// Folds each CR LF pair of `text` into LF, in place; returns the new length.
/// A CR that is the last byte is dropped and reported in `cr_held` when more
/// text may follow, and kept as an ordinary byte otherwise.
std::size_t fold_line_ends(unsigned char* text, std::size_t size, bool more_may_follow, bool* cr_held);
