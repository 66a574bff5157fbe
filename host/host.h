// The program's only contact with the operating system. Everything above this
// seam is the same on every platform; host_posix.cc and host_windows.cc each
// implement it, and tests put in-memory streams and files in its place.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

/// A stream of raw bytes: standard input or an input file.
class InputStream {
 public:
  virtual ~InputStream() = default;
  /// Reads up to `capacity` bytes; returns how many (above 0), 0 at the end of
  /// input, or -1 on a read error.
  virtual long read(unsigned char* buffer, std::size_t capacity) = 0;
};

/// A stream of bytes going out: standard output or a file the program creates.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  /// Writes all `size` bytes; returns false if they could not all be written.
  virtual bool write(const char* data, std::size_t size) = 0;
  /// Closes the stream for good; returns false if what was written may be lost.
  virtual bool close() { return true; }
};

class Host {
 public:
  virtual ~Host() = default;
  /// Standard input, read as raw bytes.
  virtual InputStream& console_input() = 0;
  /// True when standard input is an interactive terminal: there the end-of-input
  /// key ends one text, and the console is read again afterwards.
  virtual bool console_is_terminal() = 0;
  /// Standard output, written as raw bytes.
  virtual OutputStream& console_output() = 0;
  /// Opens a file, named as the user typed it, for reading; nullptr if it does
  /// not open or is not a file (a directory, say).
  virtual std::unique_ptr<InputStream> open_file(const char* typed_name) = 0;
  /// Creates a file, or empties an existing one, named as the user typed it;
  /// nullptr if that fails.
  virtual std::unique_ptr<OutputStream> create_file(const char* typed_name) = 0;
};

/// The host this program runs on.
Host& system_host();

/// The path on this host of a file name the user typed in the DOS style
/// (drive letter, backslashes).
std::string host_path(const char* typed_name);

/// Zeroed memory for a large table read at random places, such as the
/// dictionary's index; nullptr when there is none. Where the system offers
/// it, a large table lies on large pages, so that its look-ups do not each
/// miss the processor's cache of address translations. Given back, with the
/// same size, to free_table.
void* allocate_table(std::size_t bytes);
void free_table(void* table, std::size_t bytes);

/// The name of the character report's file, as create_file takes it.
extern const char REPORT_FILE_NAME[];
