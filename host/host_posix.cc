// The POSIX host: Linux and the other Unix-like systems. Every name it is
// given is a path (the menu turns its DOS-style names into paths first).
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/random.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/host.h"
#include "host/safe_save_posix.h"

namespace {

// Set once, when the host is made: on the command line, as in cat and wc, a
// FIFO's open waits for its writer; the menu's check of a name must not.
bool fifo_opens_wait = false;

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

  std::int64_t file_size() override {
    struct stat status;
    // A size of 0 may be an empty file or one the system makes as it is
    // read (under /proc): either is read in turn.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
  }

  long read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override {
    for (;;) {
      ssize_t n = ::pread(fd_, buffer, capacity, static_cast<off_t>(offset));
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

// Opens a path. In the menu it opens without waiting: a FIFO with nobody at
// its other end would otherwise block the program at open, and the
// descriptor is made blocking again afterwards. On the command line, as in
// cat and wc, a FIFO's open waits for its writer, so that what it brings is
// read.
int open_path(const std::string& path, int flags, bool wait) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | (wait ? 0 : O_NONBLOCK) | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat info;
  int error = 0;
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || status < 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!wait && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    // Left without waiting, a FIFO's "nothing yet" would read as an error.
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Opens a name as typed. Short of memory for its path, the file does not open.
int open_typed(const char* typed_name, int flags) {
  try {
    return open_path(std::string(typed_name), flags, fifo_opens_wait && (flags & O_ACCMODE) == O_RDONLY);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;
  }
}

// Identifies a file by its device and i-node; false if the name reaches none,
// or there is no memory for its path.
bool identify(const char* typed_name, struct stat& info) {
  try {
    std::string path = std::string(typed_name);
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

class PosixHost : public Host {
 public:
  explicit PosixHost(HostMode mode) {
    fifo_opens_wait = mode == HOST_COMMAND_LINE;
    // In the menu, a reader that went away must show up as a failed write,
    // not end the program by a signal in the middle of a command. On the
    // command line it ends the program at once and quietly, as it ends wc
    // and sort: what is left to write has nobody to read it, though a save in
    // progress removes its temporary file first, as for every ending signal.
    // A parent that ignores SIGPIPE (Python's subprocess, some CI shells)
    // hands that on across exec, so the signal is caught here whatever it was.
    //
    // First, while every other signal still has the disposition the program
    // started with; the ones ignored below are then ignored as well.
    catch_ending_signals(mode == HOST_COMMAND_LINE);
    if (mode == HOST_MENU) ::signal(SIGPIPE, SIG_IGN);
#if defined(F_SETPIPE_SZ)
    // A text piped in comes 64 KiB at a time by default, and the writer waits
    // each time until the program has read it; a larger pipe lets both go on.
    struct stat input;
    if (::fstat(0, &input) == 0 && S_ISFIFO(input.st_mode)) ::fcntl(0, F_SETPIPE_SZ, 1024 * 1024);
#endif
    // A file that grows past the size limit (ulimit -f) must show up as a
    // failed write, too, and leave its target as it was.
    ::signal(SIGXFSZ, SIG_IGN);
  }

  InputStream& console_input() override { return stdin_; }
  bool console_is_terminal() override { return ::isatty(0) == 1; }
  bool error_output_is_terminal() override { return ::isatty(2) == 1; }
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

  bool is_console_input_file(const char* typed_name) override {
    struct stat input;
    struct stat other;
    return ::fstat(0, &input) == 0 && S_ISREG(input.st_mode) && identify(typed_name, other) &&
           input.st_dev == other.st_dev && input.st_ino == other.st_ino;
  }

  SaveTarget find_save_target(const char* typed_name) override {
    return find_target(std::string(typed_name), report_);
  }

  std::unique_ptr<OutputStream> open_in_place(const SaveTarget& target, const char* /*typed_name*/) override {
    return output_of(open_target_in_place(target, report_));
  }

  std::unique_ptr<OutputStream> create_temporary(const SaveTarget& target, std::string& temporary) override {
    std::unique_ptr<OutputStream> file = output_of(create_temporary_beside(target, temporary, report_));
    if (file == nullptr && report_.failure == 0) {
      remove_temporary(target, temporary);
      report_.failure = ENOMEM;
    }
    return file;
  }

  ReplaceResult replace_file(const SaveTarget& target, const std::string& temporary) override {
    return replace_target(target, temporary);
  }

  void remove_temporary(const SaveTarget& target, const std::string& temporary) override {
    remove_temporary_beside(target, temporary);
  }

  unsigned save_warnings() override { return report_.warnings; }
  std::string save_warning_reason() override { return reason(report_.warning_error); }
  std::string save_failure() override { return reason(report_.failure); }

  std::string open_failure() override { return reason(open_errno_); }

  bool reads_dos_names() override { return false; }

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
  SaveReport report_;

  static std::string reason(int error) { return error != 0 ? std::strerror(error) : ""; }

  // An output stream of its own for `fd`; nullptr, with `fd` closed, where
  // it is -1 or memory runs short.
  static std::unique_ptr<OutputStream> output_of(int fd) {
    if (fd < 0) return nullptr;
    auto* file = new (std::nothrow) FdOutput(fd, true);
    if (file == nullptr) ::close(fd);
    return std::unique_ptr<OutputStream>(file);
  }
};

}  // namespace

namespace {
// From this size on a table gets pages of its own, which can be large ones.
constexpr std::size_t LARGE_TABLE = std::size_t{2} << 20;
// From about this size on malloc gives a block pages of its own.
constexpr std::size_t FRESH_MAPPING = std::size_t{64} << 10;
}  // namespace

// Linux gives an anonymous mapping large (2 MiB) pages where it is asked to,
// when transparent huge pages are in their usual "madvise" mode. A mapping
// comes zeroed, page by page as it is first touched; it is written at once,
// as a table is read before it is written, and a page first read is the
// system's shared zero page, whose replacement at the first write stops
// every other thread of the process to forget its old address.
void* allocate_table(std::size_t bytes) {
  void* table = nullptr;
  if (bytes < LARGE_TABLE) {
    table = std::calloc(bytes, 1);
    if (table == nullptr) return nullptr;
  } else {
    table = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
    ::madvise(table, bytes, MADV_HUGEPAGE);
#endif
  }
  // calloc's own large blocks are fresh mappings too.
  if (bytes >= FRESH_MAPPING) std::memset(table, 0, bytes);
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

// The ask covers every page that the block touches, so that its mapping
// stays one, which realloc can move whole; on a neighbour's page, the hint
// is as harmless.
void advise_large_pages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (bytes < LARGE_TABLE) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes + page - 1) / page * page;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

// The system's random numbers; without them, the time and the addresses the
// system chose for this run, which still differ from run to run.
std::uint64_t random_seed() {
  std::uint64_t seed = 0;
#if defined(__linux__)
  if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
#endif
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const bool read_all = ::read(fd, &seed, sizeof seed) == static_cast<ssize_t>(sizeof seed);
    ::close(fd);
    if (read_all) return seed;
  }
  struct timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<std::uint64_t>(now.tv_sec) << 30) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
         reinterpret_cast<std::uintptr_t>(&seed) ^ (static_cast<std::uint64_t>(::getpid()) << 40);
}

Host& system_host(HostMode mode) {
  static PosixHost host(mode);
  return host;
}

// The system hands over the bytes typed, whatever their encoding.
std::vector<std::string> program_arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string program_directory() {
  char program[4096];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof program) return {};
  std::string directory(program, static_cast<std::size_t>(length));
  directory.erase(directory.rfind('/') + 1);
  return directory;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
