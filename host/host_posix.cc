// The POSIX host: Linux and the other Unix-like systems.
//
// The program was made for a DOS console, so the file names users type are
// DOS-style. Here a backslash is a path separator, and a drive prefix from A:
// to K: stands for the root directory (c:\tmp\a.txt is /tmp/a.txt) or, with no
// backslash after it, for the working directory (c:a.txt is a.txt).
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/host.h"

const char REPORT_FILE_NAME[] = "kur.c";

namespace {
// Set once, when the host is made: on the command line a name is a path as
// the shell gave it, and `c:x` or `a\b` are names like any other.
bool names_are_paths = false;
}  // namespace

std::string host_path(const char* typed_name) {
  std::string path(typed_name);
  if (names_are_paths) return path;
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

namespace {

class FdInput : public InputStream {
 public:
  explicit FdInput(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdInput() override {
    if (owned_) ::close(fd_);
  }
  FdInput(const FdInput&) = delete;
  FdInput& operator=(const FdInput&) = delete;

  long read(unsigned char* buffer, std::size_t capacity) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
  bool owned_;
};

class FdOutput : public OutputStream {
 public:
  explicit FdOutput(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdOutput() override { close(); }
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  bool write(const char* data, std::size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool sync() override {
    // A file system that keeps nothing in the system's caches has no sync.
    return fd_ >= 0 && (::fsync(fd_) == 0 || errno == EINVAL);
  }

  bool close() override {
    if (!owned_ || fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
  bool owned_;
};

// Opens without waiting: a FIFO with nobody at its other end would otherwise
// block the program at open. The descriptor is made blocking again afterwards.
int open_without_waiting(const std::string& path, int flags) {
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

// Opens a name as typed. Short of memory for its path, the file does not open.
int open_typed(const char* typed_name, int flags) {
  try {
    return open_without_waiting(host_path(typed_name), flags);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// The temporary file of a save in progress, removed when a signal ends the
// program before the file takes its target's place. A signal handler may only
// read plain memory, so the name is kept in a fixed buffer, and marked as
// there once it is whole.
char pending_temporary[PATH_MAX + 64];
volatile sig_atomic_t temporary_pending = 0;

// The signals that end a program that does not catch them, and that a user
// or the system sends to end it: a closed terminal, Ctrl+C, Ctrl+\, kill.
constexpr int ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

void remove_temporary_and_end(int signal_number) {
  if (temporary_pending != 0) ::unlink(pending_temporary);
  // Then the signal ends the program as it would have without the handler,
  // once the handler returns and the signal is no longer blocked.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &action, nullptr);
  ::raise(signal_number);
}

void catch_ending_signals() {
  for (int signal_number : ENDING_SIGNALS) {
    struct sigaction action = {};
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (::sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = remove_temporary_and_end;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Identifies a file by its device and i-node; false if the name reaches none,
// or there is no memory for its path.
bool identify(const char* typed_name, struct stat& info) {
  try {
    std::string path = host_path(typed_name);
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Gives a new file the owner and group of the one it replaces, as far as the
// user may: only the superuser may give a file away, and others may give it
// only a group they belong to. Otherwise it stays the user's own.
void take_owner_of(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

// Makes a rename lasting: the directory holding the new name goes to the disk.
void sync_directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class PosixHost : public Host {
 public:
  explicit PosixHost(HostMode mode) {
    names_are_paths = mode == HOST_COMMAND_LINE;
    // In the menu, a reader that went away must show up as a failed write,
    // not end the program by a signal in the middle of a command. On the
    // command line it ends the program at once and quietly, as it ends wc
    // and sort: what is left to write has nobody to read it. A parent that
    // ignores SIGPIPE (Python's subprocess, some CI shells) hands that on
    // across exec, so the default is set here rather than assumed.
    ::signal(SIGPIPE, mode == HOST_MENU ? SIG_IGN : SIG_DFL);
#if defined(F_SETPIPE_SZ)
    // A text piped in comes 64 KiB at a time by default, and the writer waits
    // each time until the program has read it; a larger pipe lets both go on.
    struct stat input;
    if (::fstat(0, &input) == 0 && S_ISFIFO(input.st_mode)) ::fcntl(0, F_SETPIPE_SZ, 1024 * 1024);
#endif
    // A file that grows past the size limit (ulimit -f) must show up as a
    // failed write, too, and leave its target as it was.
    ::signal(SIGXFSZ, SIG_IGN);
    catch_ending_signals();
  }

  InputStream& console_input() override { return stdin_; }
  bool console_is_terminal() override { return ::isatty(0) == 1; }
  OutputStream& console_output() override { return stdout_; }
  OutputStream& error_output() override { return stderr_; }

  std::unique_ptr<InputStream> open_file(const char* typed_name) override {
    errno = 0;
    int fd = open_typed(typed_name, O_RDONLY);
    open_errno_ = errno;
    if (fd < 0) return nullptr;
    // Short of memory for the stream, the file does not open, and is closed.
    auto* file = new (std::nothrow) FdInput(fd, true);
    if (file == nullptr) ::close(fd);
    return std::unique_ptr<InputStream>(file);
  }

  std::unique_ptr<OutputStream> create_file(const char* typed_name) override {
    int fd = open_typed(typed_name, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) return nullptr;
    auto* file = new (std::nothrow) FdOutput(fd, true);
    if (file == nullptr) ::close(fd);
    return std::unique_ptr<OutputStream>(file);
  }

  SaveTarget find_save_target(const char* typed_name) override {
    SaveTarget target;
    target.path = host_path(typed_name);
    const char* path = target.path.c_str();
    struct stat info;
    if (target.path.empty()) {
      target.kind = TARGET_UNWRITABLE;
    } else if (::stat(path, &info) != 0) {
      // Nothing there, unless it is a symbolic link that leads nowhere: that
      // one is left to create_file, which makes the file it points to.
      bool absent = errno == ENOENT;
      target.kind = absent && ::lstat(path, &info) != 0 ? TARGET_NEW : TARGET_IN_PLACE;
    } else if (S_ISDIR(info.st_mode)) {
      target.kind = TARGET_UNWRITABLE;
    } else if (!S_ISREG(info.st_mode)) {
      target.kind = TARGET_IN_PLACE;
    } else if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
      // A rename could replace a read-only file; the user made it read-only
      // so that nothing would.
      target.kind = TARGET_UNWRITABLE;
    } else {
      // A symbolic link stays a link: the file it leads to is replaced.
      char real[PATH_MAX];
      if (::realpath(path, real) == nullptr) {
        target.kind = TARGET_IN_PLACE;
      } else {
        target.kind = TARGET_FILE;
        target.path = real;
      }
    }
    return target;
  }

  // The temporary file is named after its target and the program, with the
  // process number: book.dic.textan-4711.tmp.
  std::unique_ptr<OutputStream> create_temporary(const SaveTarget& target, std::string& temporary_path) override {
    struct stat old;
    bool replaces = target.kind == TARGET_FILE && ::stat(target.path.c_str(), &old) == 0;
    std::string stem = target.path + ".textan-" + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_path = stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".tmp";
      if (temporary_path.size() >= sizeof pending_temporary) return nullptr;
      // A file that replaces another starts private and then takes the other's
      // permissions; a new one gets what the user's umask gives any new file.
      int fd = ::open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return nullptr;
      std::memcpy(pending_temporary, temporary_path.c_str(), temporary_path.size() + 1);
      temporary_pending = 1;
      // The owner first, as changing it clears the set-user-ID bits.
      if (replaces) {
        take_owner_of(fd, old);
        ::fchmod(fd, old.st_mode & 07777);
      }
      auto* file = new (std::nothrow) FdOutput(fd, true);
      if (file == nullptr) {
        ::close(fd);
        remove_temporary(temporary_path);
      }
      return std::unique_ptr<OutputStream>(file);
    }
    return nullptr;
  }

  bool replace_file(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    temporary_pending = 0;
    sync_directory_of(to);
    return true;
  }

  void remove_temporary(const std::string& path) override {
    ::unlink(path.c_str());
    temporary_pending = 0;
  }

  std::string open_failure() override { return open_errno_ != 0 ? std::strerror(open_errno_) : ""; }

  bool same_file(const char* typed_name, const char* other_typed_name) override {
    struct stat one;
    struct stat other;
    return identify(typed_name, one) && identify(other_typed_name, other) && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
  }

 private:
  FdInput stdin_{0, false};
  FdOutput stdout_{1, false};
  FdOutput stderr_{2, false};
  int open_errno_ = 0;
};

}  // namespace

namespace {
// From this size on a table gets pages of its own, which can be large ones.
constexpr std::size_t LARGE_TABLE = std::size_t{2} << 20;
}  // namespace

// Linux gives an anonymous mapping large (2 MiB) pages where it is asked to,
// when transparent huge pages are in their usual "madvise" mode. A mapping
// comes zeroed, page by page as it is first touched.
void* allocate_table(std::size_t bytes) {
  if (bytes < LARGE_TABLE) return std::calloc(bytes, 1);
  void* table = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (table == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
  ::madvise(table, bytes, MADV_HUGEPAGE);
#endif
  return table;
}

void free_table(void* table, std::size_t bytes) {
  if (table == nullptr) return;
  if (bytes < LARGE_TABLE) {
    std::free(table);
  } else {
    ::munmap(table, bytes);
  }
}

Host& system_host(HostMode mode) {
  static PosixHost host(mode);
  return host;
}
