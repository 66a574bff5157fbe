// The console: standard input read as text, and standard output.
//
// Input goes through the program's own reader on the raw stream, never a stdio
// stream, because at a terminal the end-of-input key (Ctrl+D on a POSIX
// terminal) ends one keyboard text and not the session: the read that sees it
// returns no bytes, and the next read waits for the keyboard again. A pipe or
// file that has ended stays ended, so no reply can ever come from it.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/text_reader.h"
#include "io/text_source.h"
#include "io/writer.h"
#include "host/host.h"
#include "language/language.h"

class Console : public BlockSource {
 public:
  Console(InputStream& input, bool is_terminal, OutputStream& output);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// Shows a text, in the user's language; it reaches the screen before the
  /// program next waits for input.
  void print(std::string_view text) { out_.write(translated(text)); }
  /// Shows `format`, in the user's language, with each %c, %s and %d replaced
  /// by the next of `args`, which are shown as they are.
  void print_format(std::string_view format, std::initializer_list<FormatArg> args) {
    out_.write_format(translated(format), args);
  }
  /// Sends what was printed to standard output now.
  void flush() { out_.flush(); }

  /// Consumes the next byte of input (0 to 255), or END_OF_TEXT.
  int read_byte();
  /// The next byte of input, or END_OF_TEXT, left to be read.
  int peek_byte();
  /// Consumes the next decoded bytes of a keyboard text; false at its end.
  bool next_block(const unsigned char** data, std::size_t* size) override;
  /// Drops what standard input has taken in but the program has not consumed:
  /// the rest of the current line, through its line end. Once a line has been
  /// consumed to its end there is nothing pending, and this does not wait.
  void discard_pending_input();

  /// True when no reply can ever come: standard input has ended and is not a
  /// terminal, or it failed, or standard output can no longer be written.
  bool closed() const;
  /// True once a write to standard output has failed.
  bool output_failed() const { return out_.failed(); }

 private:
  void note_consumed(int byte);
  void before_reading();

  TextReader in_;
  bool is_terminal_;
  bool at_line_start_ = true;  // the last byte consumed was a line end, or an end of input
  bool input_ended_ = false;   // an end of input has been read
  BufferedWriter out_;
};
