// Buffered writing to an output stream, optionally in text mode, where every
// line end goes out as CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/host.h"

enum LineEnds {
  LINE_ENDS_AS_IS = 0,  // the console: bytes go out unchanged
  LINE_ENDS_CRLF = 1,   // files the program writes: LF goes out as CR LF
};

/// A value put into a format by write_format: %c takes a byte, %s a string and
/// %d a number.
struct FormatArg {
  FormatArg(std::int64_t value) : number(value) {}
  FormatArg(std::uint64_t value) : number(static_cast<std::int64_t>(value)) {}
  FormatArg(std::string_view value) : text(value) {}
  FormatArg(const char* value) : text(value) {}
  static FormatArg byte(unsigned char value);

  std::int64_t number = 0;
  std::string_view text;
};

/// What is written, kept in memory until it may go where it belongs.
class HeldOutput : public OutputStream {
 public:
  bool write(const char* data, std::size_t size) override {
    text.append(data, size);
    return true;
  }
  std::string text;
};

class BufferedWriter {
 public:
  BufferedWriter(OutputStream& out, LineEnds line_ends) : out_(out), line_ends_(line_ends) {}
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  void write(std::string_view text);
  /// Writes a number in decimal, as printf's %d would.
  void write_number(std::int64_t number);
  /// Writes `format` with each %c, %s and %d replaced by the next of `args`.
  void write_format(std::string_view format, std::initializer_list<FormatArg> args);
  /// Hands everything buffered to the stream; returns false if any write so far failed.
  bool flush();
  /// True once a write has failed; nothing more is written after that.
  bool failed() const { return failed_; }

 private:
  void put(const char* data, std::size_t size);

  OutputStream& out_;
  LineEnds line_ends_;
  bool failed_ = false;
  std::size_t used_ = 0;
  char buffer_[64 * 1024];
};
