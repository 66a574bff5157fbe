// The Windows host: the console the program was made for.
//
// File names are used exactly as the user typed them: Windows itself knows
// drive letters and backslashes. Above the host they are UTF-8; every one
// reaches the system's wide functions as its UTF-16 (host/windows_names.h).
// Every stream is a handle read and written as raw bytes; the program decodes
// CR LF and 0x1A itself, the same way on every system, so no C runtime text
// mode stands between it and the bytes.
#include "host/windows_api.h"
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host/host.h"
#include "host/temporary_name.h"
#include "host/windows_console.h"
#include "host/windows_errors.h"
#include "host/windows_names.h"

namespace {

// Owns a handle and closes it once.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return handle_; }
  bool close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

class FileInput : public InputStream {
 public:
  explicit FileInput(HANDLE handle) : handle_(handle) {}
  long read(unsigned char* buffer, std::size_t capacity) override { return read_handle(handle_.get(), buffer, capacity); }

 private:
  Handle handle_;
};

class FileOutput : public OutputStream {
 public:
  explicit FileOutput(HANDLE handle) : handle_(handle) {}
  ~FileOutput() override { close(); }

  bool write(const char* data, std::size_t size) override {
    if (handle_.get() == INVALID_HANDLE_VALUE) return false;
    return write_handle(handle_.get(), data, size);
  }

  // Devices such as NUL have nothing to flush.
  bool sync() override {
    if (handle_.get() == INVALID_HANDLE_VALUE) return false;
    return GetFileType(handle_.get()) != FILE_TYPE_DISK || FlushFileBuffers(handle_.get()) != 0;
  }

  // A disk file is flushed before it is closed, so that a write the system had
  // only cached and then could not make (a full or removed disk) is reported.
  bool close() override {
    if (handle_.get() == INVALID_HANDLE_VALUE) return true;
    bool flushed = sync();
    bool closed = handle_.close();
    return flushed && closed;
  }

 private:
  Handle handle_;
};

// Why a handle that opened is no input file: ERROR_DIRECTORY for a directory,
// ERROR_BAD_FILE_TYPE for a device such as CON or COM1 that a typed name can
// also reach; 0 for a file on a disk.
DWORD not_a_file(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return GetLastError();
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_DIRECTORY : 0;
}

// The temporary file of a save in progress, removed when Ctrl+C, Ctrl+Break,
// a closed console window or the end of the session ends the program before
// the file takes its target's place. Windows runs the handler on a thread of
// its own; the temporary file is open for deleting, so that it can be removed
// while the program still writes it.
wchar_t pending_temporary[MAX_PATH + 64];
volatile LONG temporary_pending = 0;

// The longest name of a file in a folder, in characters.
constexpr std::size_t MAX_NAME = 255;

BOOL WINAPI remove_temporary_and_end(DWORD /*event*/) {
  if (InterlockedCompareExchange(&temporary_pending, 0, 1) == 1) DeleteFileW(pending_temporary);
  return FALSE;  // and the system's own handler ends the program
}

// The full path of a name, as ReplaceFileW takes it (Wine's takes no other);
// empty where it cannot be had.
std::wstring full_wide_path(const std::string& name) {
  const std::wstring wide = wide_name(name);
  if (wide.empty()) return {};
  const DWORD full_size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (full_size == 0) return {};
  std::wstring full(full_size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), full_size, full.data(), nullptr);
  if (length == 0 || length >= full_size) return {};
  full.resize(length);
  return full;
}

// Identifies a file by its volume and its index on it; false if the name
// reaches none.
bool identify(const char* typed_name, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = CreateFileW(wide_name(typed_name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

// The UTF-16 of a name for a file to open; false, with the error, when there
// is no memory for it.
bool wide_name_or_no_memory(const char* typed_name, std::wstring& name, DWORD& error) {
  try {
    name = wide_name(typed_name);
    return true;
  } catch (const std::bad_alloc&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
}

class WindowsHost : public Host {
 public:
  explicit WindowsHost(HostMode mode) {
    // A name on an empty floppy or card drive must fail like any other name,
    // not stop the program with a "no disk" dialog box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(remove_temporary_and_end, TRUE);
    if (mode == HOST_COMMAND_LINE) stdout_.end_program_when_reader_goes();
  }

  InputStream& console_input() override { return stdin_; }
  bool console_is_terminal() override { return stdin_.is_console_input(); }
  bool error_output_is_terminal() override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
  }
  OutputStream& console_output() override { return stdout_; }
  OutputStream& error_output() override { return stderr_; }

  std::unique_ptr<InputStream> open_file(const char* typed_name) override {
    std::wstring name;
    if (!wide_name_or_no_memory(typed_name, name, open_error_)) return nullptr;
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // A directory does not open as a file at all: access is denied.
      open_error_ = GetLastError();
      const DWORD attributes = GetFileAttributesW(name.c_str());
      if (open_error_ == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        open_error_ = ERROR_DIRECTORY;
      }
      return nullptr;
    }
    open_error_ = not_a_file(handle);
    if (open_error_ != 0) {
      CloseHandle(handle);
      return nullptr;
    }
    // Short of memory for the stream, the file does not open, and is closed.
    auto* file = new (std::nothrow) FileInput(handle);
    if (file == nullptr) {
      CloseHandle(handle);
      open_error_ = ERROR_NOT_ENOUGH_MEMORY;
    }
    return std::unique_ptr<InputStream>(file);
  }

  std::unique_ptr<OutputStream> create_file(const char* typed_name) override {
    std::wstring name;
    if (!wide_name_or_no_memory(typed_name, name, create_error_)) return nullptr;
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    create_error_ = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    auto* file = new (std::nothrow) FileOutput(handle);
    if (file == nullptr) {
      CloseHandle(handle);
      create_error_ = ERROR_NOT_ENOUGH_MEMORY;
    }
    return std::unique_ptr<OutputStream>(file);
  }

  // A device, or a name that no look could tell (a missing folder, a file
  // another program holds), is opened as a new file would be; where that
  // fails, its reason is the save's.
  std::unique_ptr<OutputStream> open_in_place(const SaveTarget& /*target*/, const char* typed_name) override {
    std::unique_ptr<OutputStream> file = create_file(typed_name);
    save_error_ = create_error_;
    return file;
  }

  // A name is used as typed. Opening the target for writing, without emptying
  // it, tells what it is and whether the program may write it.
  SaveTarget find_save_target(const char* typed_name) override {
    SaveTarget target;
    target.path = typed_name;
    save_error_ = 0;
    HANDLE handle = CreateFileW(wide_name(typed_name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      // Anything else (a missing folder, a file another program holds) is
      // left to open_in_place, which fails as it always has.
      target.kind = error == ERROR_FILE_NOT_FOUND ? TARGET_NEW
                    : error == ERROR_ACCESS_DENIED ? TARGET_UNWRITABLE
                                                   : TARGET_IN_PLACE;
      if (target.kind == TARGET_UNWRITABLE) save_error_ = error;
      return target;
    }
    // A rename could replace a read-only file, and so could an administrator
    // open one; the user made it read-only so that nothing would.
    const bool on_disk = GetFileType(handle) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info;
    const bool read_only =
        GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    CloseHandle(handle);
    target.kind = !on_disk ? TARGET_IN_PLACE : read_only ? TARGET_UNWRITABLE : TARGET_FILE;
    if (target.kind == TARGET_UNWRITABLE) save_error_ = ERROR_ACCESS_DENIED;
    return target;
  }

  // The temporary file is named after its target and the program, with the
  // process number: book.dic.textan-4711.tmp, in the target's folder. Its
  // own name stays within the 255 characters a name may have.
  std::unique_ptr<OutputStream> create_temporary(const SaveTarget& target, std::string& temporary) override {
    const std::size_t separator = target.path.find_last_of("\\/:");
    const std::string folder = separator == std::string::npos ? "" : target.path.substr(0, separator + 1);
    const std::string name = target.path.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = folder + temporary_name(name, GetCurrentProcessId(), attempt, MAX_NAME);
      const std::wstring wide = wide_name(temporary);
      if (wide.size() >= std::size(pending_temporary)) {
        save_error_ = ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
      }
      HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
      if (handle == INVALID_HANDLE_VALUE) {
        save_error_ = GetLastError();
        return nullptr;
      }
      std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, pending_temporary);
      InterlockedExchange(&temporary_pending, 1);
      auto* file = new (std::nothrow) FileOutput(handle);
      if (file == nullptr) {
        CloseHandle(handle);
        remove_temporary(target, temporary);
      }
      return std::unique_ptr<OutputStream>(file);
    }
    return nullptr;
  }

  // A file that replaces another takes its place with ReplaceFileW, which
  // keeps the other's ACL, attributes and streams; a new one is moved there.
  ReplaceResult replace_file(const SaveTarget& target, const std::string& temporary) override {
    // Every name is made before anything moves: short of memory for one, the
    // target is left as it was.
    std::wstring from_name;
    std::wstring to_name;
    std::wstring from;
    std::wstring to;
    try {
      from_name = wide_name(temporary);
      to_name = wide_name(target.path);
      if (target.kind == TARGET_FILE) {
        to = full_wide_path(target.path);
        from = full_wide_path(temporary);
      }
    } catch (const std::bad_alloc&) {
      return REPLACE_REFUSED;
    }
    bool replaced = false;
    if (target.kind == TARGET_FILE) {
      replaced = !to.empty() && !from.empty() &&
                 ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
      // Where the old file went but the new one could not be renamed after
      // it, or where the old one went away meanwhile, the new one is moved
      // into its place.
      const DWORD error = replaced ? ERROR_SUCCESS : GetLastError();
      if (!replaced && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_FILE_NOT_FOUND) {
        return REPLACE_REFUSED;
      }
    }
    if (!replaced &&
        !MoveFileExW(from_name.c_str(), to_name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return REPLACE_REFUSED;
    }
    InterlockedExchange(&temporary_pending, 0);
    return REPLACE_DONE;
  }

  // The pending temporary file's name is kept in UTF-16 already, which needs
  // no memory when there is none to spare.
  void remove_temporary(const SaveTarget& /*target*/, const std::string& temporary) override {
    if (InterlockedCompareExchange(&temporary_pending, 0, 1) == 1) {
      DeleteFileW(pending_temporary);
      return;
    }
    try {
      DeleteFileW(wide_name(temporary).c_str());
    } catch (const std::bad_alloc&) {
      // Nothing known to remove.
    }
  }

  std::string open_failure() override { return reason_of_error(open_error_); }
  std::string save_failure() override { return reason_of_error(save_error_); }

  bool reads_dos_names() override { return true; }

  bool same_file(const char* typed_name, const char* other_typed_name) override {
    BY_HANDLE_FILE_INFORMATION one;
    BY_HANDLE_FILE_INFORMATION other;
    return identify(typed_name, one) && identify(other_typed_name, other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
           one.nFileIndexLow == other.nFileIndexLow;
  }

 private:
  StandardInput stdin_;
  StandardOutput stdout_;
  StandardOutput stderr_{STD_ERROR_HANDLE};
  DWORD open_error_ = 0;
  DWORD create_error_ = 0;  // why the last create_file made no file
  DWORD save_error_ = 0;  // why the last save found or made no file to write
};

}  // namespace

void* allocate_table(std::size_t bytes) { return std::calloc(bytes, 1); }

// The system's preferred source of random numbers; without it, the time and
// the addresses the system chose for this run.
std::uint64_t random_seed() {
  std::uint64_t seed = 0;
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&seed), sizeof seed, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0) {
    return seed;
  }
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart) ^ reinterpret_cast<std::uintptr_t>(&seed) ^
         (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
}
void free_table(void* table, std::size_t /*bytes*/) { std::free(table); }
void advise_large_pages(void* /*block*/, std::size_t /*bytes*/) {}

// Windows reads a name the same way in both modes: its own names are the
// DOS-style ones. The modes differ in what a reader that goes away does.
Host& system_host(HostMode mode) {
  static WindowsHost host(mode);
  return host;
}
