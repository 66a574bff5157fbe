// The text an analysis reads: a keyboard text handed over by the console, or a
// file read in text mode, opened for the one analysis and closed when the
// source goes away.
#pragma once

#include <cstddef>
#include <memory>

#include "io/text_reader.h"
#include "host/host.h"

/// Hands out a text in blocks: the console's keyboard text.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  /// Hands out the next bytes, at least one; false at the end of the text.
  virtual bool next_block(const unsigned char** data, std::size_t* size) = 0;
};

class TextSource {
 public:
  /// The keyboard: the console's text up to the end-of-input key.
  explicit TextSource(BlockSource& keyboard) : keyboard_(&keyboard) {}
  /// A stream that stays the caller's, such as standard input, read in `mode`.
  TextSource(InputStream& stream, TextMode mode) : reader_(std::make_unique<TextReader>(stream, mode)) {}
  /// A stream of its own, such as one that counts what standard input gives, read in `mode`.
  TextSource(std::unique_ptr<InputStream> stream, TextMode mode)
      : file_(std::move(stream)), reader_(std::make_unique<TextReader>(*file_, mode)) {}
  /// An opened input file, read in text mode.
  explicit TextSource(std::unique_ptr<InputStream> file, std::size_t block_size = TextReader::DEFAULT_BLOCK_SIZE)
      : file_(std::move(file)), reader_(std::make_unique<TextReader>(*file_, TEXT_FILE, block_size)), whole_file_(true) {}

  /// Hands out the next decoded bytes, at least one; false at the end of the text.
  bool next_block(const unsigned char** data, std::size_t* size);
  /// Leaves out a byte-order mark (EF BB BF) that starts the text, which is
  /// no part of any word or sentence; and decodes a stream that starts with
  /// a UTF-16 mark (FF FE, FE FF) to UTF-8 first (TextReader says how).
  /// Called before the first block is read.
  void skip_byte_order_mark() { looking_for_mark_ = true; }
  /// Hands out a stream that starts with a UTF-16 mark as every byte of it,
  /// as it is (TextReader says how); what the other analyses read of it is
  /// the decoded text. Called before the first block is read.
  void keep_utf16_as_bytes() {
    read_yet_ = true;
    if (reader_ != nullptr) reader_->keep_utf16_as_bytes();
  }
  /// After the first block was asked for: true when a mark was left out.
  bool left_out_mark() const { return mark_left_out_; }
  /// An input file opened for this text alone, of bytes that can be read in
  /// any order, and of which nothing was read yet: its text may be read with
  /// read_at instead, by the rules of a file's text; otherwise nullptr.
  InputStream* regular_file() const {
    return whole_file_ && !read_yet_ && file_->file_size() >= 0 ? file_.get() : nullptr;
  }
  /// True when the text ended by a read error rather than its true end.
  bool failed() const { return reader_ != nullptr && reader_->failed(); }

 private:
  bool read_block(const unsigned char** data, std::size_t* size);
  bool first_block(const unsigned char** data, std::size_t* size);

  BlockSource* keyboard_ = nullptr;
  std::unique_ptr<InputStream> file_;
  std::unique_ptr<TextReader> reader_;
  bool whole_file_ = false;
  bool read_yet_ = false;
  bool looking_for_mark_ = false;
  bool mark_left_out_ = false;
  unsigned char start_[3] = {};           // the first bytes, while they may be a mark
  const unsigned char* rest_ = nullptr;   // what followed them in their block
  std::size_t rest_size_ = 0;
  bool ended_ = false;                    // the text ended while its first bytes were read
};
