// The text that commands 2 to 5 read: the keyboard (the console), or the input
// file, opened for the one command and closed when the source goes away.
#pragma once

#include <cstddef>
#include <memory>

#include "console/text_reader.h"
#include "host/host.h"

class Console;
struct Session;

class TextSource {
 public:
  /// The keyboard: the console's text up to the end-of-input key.
  explicit TextSource(Console& console) : console_(&console) {}
  /// An opened input file, read in text mode.
  explicit TextSource(std::unique_ptr<InputStream> file, std::size_t block_size = TextReader::DEFAULT_BLOCK_SIZE)
      : file_(std::move(file)), reader_(std::make_unique<TextReader>(*file_, TEXT_FILE, block_size)) {}

  /// Hands out the next decoded bytes, at least one; false at the end of the text.
  bool next_block(const unsigned char** data, std::size_t* size);
  /// Leaves out a byte-order mark (EF BB BF) that starts the text, which is
  /// no part of any word or sentence. Called before the first block is read.
  void skip_byte_order_mark() { looking_for_mark_ = true; }
  /// True when the text ended by a read error rather than its true end.
  bool failed() const { return reader_ != nullptr && reader_->failed(); }

 private:
  bool read_block(const unsigned char** data, std::size_t* size);
  bool first_block(const unsigned char** data, std::size_t* size);

  Console* console_ = nullptr;
  std::unique_ptr<InputStream> file_;
  std::unique_ptr<TextReader> reader_;
  bool looking_for_mark_ = false;
  unsigned char start_[3] = {};           // the first bytes, while they may be a mark
  const unsigned char* rest_ = nullptr;   // what followed them in their block
  std::size_t rest_size_ = 0;
  bool ended_ = false;                    // the text ended while its first bytes were read
};

/// What a keyboard text does with the rest of the menu reply's line.
enum PendingLine {
  KEEP_PENDING_LINE = 0,  // it starts the text (commands 2 to 4)
  DROP_PENDING_LINE = 1,  // it is dropped first (command 5)
};

/// Opens the chosen text for one command: the keyboard (after "Vyvedete
/// tekst:"), or the input file reopened by name. Returns nullptr, with the
/// message shown, when the file no longer opens. Closing is the source's end.
std::unique_ptr<TextSource> open_text_source(Session& session, PendingLine pending);

/// Shows a read error when the text ended by one; returns true if it did.
bool report_read_error(const TextSource& source, Console& console);
