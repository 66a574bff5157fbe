// The program's only contact with the operating system. Everything above this
// seam is the same on every platform; host_posix.cc and host_windows.cc each
// implement it, and tests put in-memory streams and files in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// A stream of raw bytes: standard input or an input file.
class InputStream {
 public:
  virtual ~InputStream() = default;
  /// Reads up to `capacity` bytes; returns how many (above 0), 0 at the end of
  /// input, or -1 on a read error.
  virtual long read(unsigned char* buffer, std::size_t capacity) = 0;
  /// A regular file's size, whose bytes read_at reaches in any order; -1 for
  /// a stream that is read only in turn (a pipe, a terminal).
  virtual std::int64_t file_size() { return -1; }
  /// Reads up to `capacity` bytes from `offset`, from any thread and without
  /// moving the stream on; as read(), and -1 where file_size() is -1.
  virtual long read_at(std::uint64_t /*offset*/, unsigned char* /*buffer*/, std::size_t /*capacity*/) { return -1; }
};

/// A stream of bytes going out: standard output or a file the program creates.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  /// Writes all `size` bytes; returns false if they could not all be written.
  virtual bool write(const char* data, std::size_t size) = 0;
  /// Hands what was written to the disk itself, past the system's caches;
  /// returns false if it may not have reached it.
  virtual bool sync() { return true; }
  /// Closes the stream for good; returns false if what was written may be lost.
  virtual bool close() { return true; }
};

/// What a path for a file to be written stands for at the moment.
enum SaveTargetKind {
  TARGET_NEW = 0,         // nothing is there yet
  TARGET_FILE = 1,        // a file the program may replace
  TARGET_UNWRITABLE = 2,  // something the program may not write or replace: a read-only file, a directory
  TARGET_IN_PLACE = 3,    // something written where it is, such as a device or a FIFO
};

/// The host's hold on the directory a file is saved in, kept from the moment
/// the target is found until the save is over, so that every step of the save
/// happens in that one directory whatever becomes of its path meanwhile.
class SaveDirectory {
 public:
  virtual ~SaveDirectory() = default;
};

struct SaveTarget {
  SaveTargetKind kind = TARGET_IN_PLACE;
  /// The name the file is saved under, symbolic links followed: within
  /// `directory` where the host holds one, otherwise a path of this host.
  std::string path;
  std::unique_ptr<SaveDirectory> directory;
  /// For a name that stands for one of the program's open descriptors
  /// (/dev/stdout, /dev/fd/3): that descriptor, written through as the shell
  /// opened it; otherwise -1.
  int descriptor = -1;
};

/// How a temporary file put in a target's place came out.
enum ReplaceResult {
  REPLACE_DONE = 0,         // the file is in the target's place, for good
  REPLACE_REFUSED = 1,      // nothing changed: the target and the temporary file are as they were
  REPLACE_NOT_LASTING = 2,  // the file is in the target's place, but the change may not outlast a crash
};

/// What a new file could not take over from the one it replaces (flags).
enum SaveWarning {
  SAVE_KEPT_ALL = 0,
  SAVE_OWNER_NOT_KEPT = 1,       // owner or group; its group and others were given no access
  SAVE_ATTRIBUTES_NOT_KEPT = 2,  // permission bits, the ACL or extended attributes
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
  /// Standard error, where the command line says what went wrong.
  virtual OutputStream& error_output() = 0;
  /// True when standard error is a terminal, where a long run may show how
  /// far it has got.
  virtual bool error_output_is_terminal() { return false; }
  /// Opens a file, named by its path on this host, for reading; nullptr if it does
  /// not open or is not a file (a directory, say).
  virtual std::unique_ptr<InputStream> open_file(const char* path) = 0;
  /// Why the last open_file failed, in the system's words ("No such file or
  /// directory"); empty where the host cannot tell.
  virtual std::string open_failure() { return {}; }
  /// Creates a file, or empties an existing one, named by its path;
  /// nullptr if that fails.
  virtual std::unique_ptr<OutputStream> create_file(const char* path) = 0;
  /// True when the path reaches the file standard input is read from, and
  /// that is a file, which saving over would lose (not a terminal or a pipe).
  virtual bool is_console_input_file(const char* /*path*/) { return false; }

  // The steps of saving a file without ever losing the one it replaces
  // (io/saved_file.h puts them together).

  /// What is at the path of a file to be written.
  virtual SaveTarget find_save_target(const char* path) = 0;
  /// Opens a target of the kind TARGET_IN_PLACE for writing, where it is and
  /// without emptying it; nullptr if that fails.
  virtual std::unique_ptr<OutputStream> open_in_place(const SaveTarget& /*target*/, const char* path) {
    return create_file(path);
  }
  /// Creates a new, empty file beside the target, with the access that the
  /// target gives (never more) or a new file would get, and sets
  /// `temporary_name` to its name as replace_file and remove_temporary take
  /// it; nullptr if none can be made there. Until it is renamed or removed,
  /// the program ended by a signal removes it.
  virtual std::unique_ptr<OutputStream> create_temporary(const SaveTarget& target, std::string& temporary_name) = 0;
  /// What the last create_temporary could not take over from the target
  /// (SaveWarning flags), and why, in the system's words.
  virtual unsigned save_warnings() { return SAVE_KEPT_ALL; }
  virtual std::string save_warning_reason() { return {}; }
  /// Why the last find_save_target, open_in_place or create_temporary gave
  /// no file to write, in the system's words ("Permission denied"); empty
  /// where the host cannot tell.
  virtual std::string save_failure() { return {}; }
  /// Puts the temporary file in the place of the target, in one step of the
  /// file system.
  virtual ReplaceResult replace_file(const SaveTarget& target, const std::string& temporary_name) = 0;
  /// Removes a temporary file that will not be used.
  virtual void remove_temporary(const SaveTarget& target, const std::string& temporary_name) = 0;
  /// True when both paths reach one and the same existing file, however they
  /// spell it.
  virtual bool same_file(const char* path, const char* other_path) = 0;
  /// True where the system itself reads the DOS-style names that the menu
  /// takes (a drive letter, backslashes), so that they are handed over as
  /// typed; elsewhere the menu turns them into paths first.
  virtual bool reads_dos_names() = 0;
};

/// How the program meets its user, which decides how the host ends.
enum HostMode {
  HOST_MENU = 0,          // a reader that goes away is a failed write
  HOST_COMMAND_LINE = 1,  // a reader that goes away ends the program
};

/// The host this program runs on; the mode of its first call holds for the run.
Host& system_host(HostMode mode = HOST_MENU);

/// Zeroed memory for a large table read at random places, such as the
/// dictionary's index; nullptr when there is none. Where the system offers
/// it, a large table lies on large pages, so that its look-ups do not each
/// miss the processor's cache of address translations. Given back, with the
/// same size, to free_table.
void* allocate_table(std::size_t bytes);
void free_table(void* table, std::size_t bytes);
/// Asks for large pages under the `bytes` at `block`, which came from malloc
/// or realloc, where the system gives them on asking; only a hint, which
/// changes nothing that the block holds.
void advise_large_pages(void* block, std::size_t bytes);

/// 64 bits from the system's source of random numbers, different in every
/// run, such as the seed of a hash that a chosen text must not be able to
/// foresee.
std::uint64_t random_seed();

/// The program's arguments after its name, in UTF-8 as the user typed them:
/// `argv` itself where the system hands the program bytes (POSIX); on
/// Windows, the command line's UTF-16 converted.
std::vector<std::string> program_arguments(int argc, char** argv);

/// The directory of the program's own file, ending in a slash; empty where
/// it cannot be told.
std::string program_directory();

/// True when `path` names a directory (a symbolic link to one followed).
bool is_directory(const std::string& path);
