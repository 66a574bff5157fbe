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

#if defined(__GLIBC__)
#endif

#include <cstdlib>
#include <new>

#include "host/host.h"

const char REPORT_FILE_NAME[] = "kur.c";

std::string host_path(const char* typed_name) {
  std::string path(typed_name);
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

class PosixHost : public Host {
 public:
  PosixHost() {
    // A reader that went away must show up as a failed write, not end the
    // program by a signal in the middle of a command.
    ::signal(SIGPIPE, SIG_IGN);
#if defined(F_SETPIPE_SZ)
    // A text piped in comes 64 KiB at a time by default, and the writer waits
    // each time until the program has read it; a larger pipe lets both go on.
    struct stat input;
    if (::fstat(0, &input) == 0 && S_ISFIFO(input.st_mode)) ::fcntl(0, F_SETPIPE_SZ, 1024 * 1024);
#endif
  }

  InputStream& console_input() override { return stdin_; }
  bool console_is_terminal() override { return ::isatty(0) == 1; }
  OutputStream& console_output() override { return stdout_; }

  std::unique_ptr<InputStream> open_file(const char* typed_name) override {
    int fd = open_typed(typed_name, O_RDONLY);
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

 private:
  FdInput stdin_{0, false};
  FdOutput stdout_{1, false};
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

Host& system_host() {
  static PosixHost host;
  return host;
}
