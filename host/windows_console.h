// The Windows host's console: standard input, output and error as handles
// read and written as raw bytes.
#pragma once

#include "host/windows_api.h"

#include <cstddef>

#include "host/host.h"

/// True when the handle is a console.
bool is_console(HANDLE handle);
/// Reads once from a handle; returns the count, 0 at the end, -1 on an error.
long read_handle(HANDLE handle, unsigned char* buffer, std::size_t capacity);
/// Writes all `size` bytes to a handle; false if they could not all be written.
bool write_handle(HANDLE handle, const char* data, std::size_t size);

// Standard input. Redirected from a file or a pipe, its end is final. On the
// console it is read in the console's line mode: a read waits for Enter and
// returns the line with its CR LF. The user ends a keyboard text with Ctrl+Z at
// the start of a line, then Enter. Windows hands that line over as 0x1A and the
// line end, or (ReadFile itself spotting the 0x1A) as no bytes at all; either
// way this read returns 0 and drops the rest of the line, and the next read
// waits for the keyboard again, as the next menu needs. A 0x1A inside a line
// is an ordinary byte.
class StandardInput : public InputStream {
 public:
  static constexpr unsigned char CTRL_Z = 0x1A;

  StandardInput() : handle_(GetStdHandle(STD_INPUT_HANDLE)), console_(is_console(handle_)) {}

  bool is_console_input() const { return console_; }

  long read(unsigned char* buffer, std::size_t capacity) override {
    long n = read_handle(handle_, buffer, capacity);
    if (!console_ || n <= 0) return n;
    bool ends_input = at_line_start_ && buffer[0] == CTRL_Z;
    bool ends_line = buffer[n - 1] == '\n';
    if (ends_input) {
      if (!ends_line) drop_rest_of_line(buffer, capacity);
      at_line_start_ = true;
      return 0;
    }
    at_line_start_ = ends_line;
    return n;
  }

 private:
  // Reads the rest of a line longer than the buffer, so that the text after the
  // Ctrl+Z never reaches the program.
  void drop_rest_of_line(unsigned char* buffer, std::size_t capacity) {
    for (;;) {
      long n = read_handle(handle_, buffer, capacity);
      if (n <= 0 || buffer[n - 1] == '\n') return;
    }
  }

  HANDLE handle_;
  bool console_;
  bool at_line_start_ = true;
};

// Standard output gets the bytes unchanged; the console starts a new line at
// a bare LF, so the texts end their lines with LF as on any other system.
class StandardOutput : public OutputStream {
 public:
  explicit StandardOutput(DWORD which = STD_OUTPUT_HANDLE) : handle_(GetStdHandle(which)) {}
  bool write(const char* data, std::size_t size) override {
    if (write_handle(handle_, data, size)) return true;
    // Windows has no SIGPIPE: a pipe whose reader has gone fails the write,
    // with ERROR_NO_DATA (Wine says ERROR_PIPE_NOT_CONNECTED). On the command
    // line that ends the program at once and quietly, with the status a POSIX
    // shell shows for a program that SIGPIPE ended.
    const DWORD error = GetLastError();
    if (reader_gone_ends_program_ &&
        (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)) {
      ExitProcess(128 + 13);
    }
    return false;
  }
  void end_program_when_reader_goes() { reader_gone_ends_program_ = true; }

 private:
  HANDLE handle_;
  bool reader_gone_ends_program_ = false;
};
