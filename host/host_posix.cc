// The POSIX host: Linux and the other Unix-like systems. Every name it is
// given is a path (the menu turns its DOS-style names into paths first).
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/temporary_name.h"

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
    return open_without_waiting(std::string(typed_name), flags);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// The temporary file of a save in progress, removed when a signal ends the
// program before the file takes its target's place. A signal handler may only
// read plain memory, so the name is kept in a fixed buffer, with the
// descriptor of its directory, and marked as there once it is whole.
char pending_name[NAME_MAX + 1];
volatile sig_atomic_t pending_directory = -1;
volatile sig_atomic_t temporary_pending = 0;

// The signals that end a program that does not catch them and that can be
// caught: a closed terminal, Ctrl+C, Ctrl+\, kill, timers and limits, a reader
// gone from a pipe, and those any program may send. The faults a program
// raises itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS)
// are left to their default: the program is no longer fit to clean up.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#if defined(SIGPOLL)
    SIGPOLL,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
};

// Every ending signal, real-time ones included: the set blocked while a
// temporary file is made and recorded.
sigset_t ending_signals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int signal_number : ENDING_SIGNALS) ::sigaddset(&set, signal_number);
#if defined(SIGRTMIN)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) ::sigaddset(&set, signal_number);
#endif
  return set;
}

void remove_temporary_and_end(int signal_number) {
  if (temporary_pending != 0) ::unlinkat(pending_directory, pending_name, 0);
  // Then the signal ends the program as it would have without the handler,
  // once the handler returns and the signal is no longer blocked.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  ::raise(signal_number);
}

void catch_ending_signals() {
  const sigset_t set = ending_signals();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (::sigismember(&set, signal_number) != 1) continue;
    struct sigaction action = {};
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (::sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = remove_temporary_and_end;
    action.sa_mask = set;  // one handler at a time
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Holds the ending signals back while it lives: a signal that comes meanwhile
// is handled when it ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    const sigset_t set = ending_signals();
    ::sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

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

// The directory a file is saved in, open. It is opened for reading, so that
// it can be synced after the rename; one the user may search but not read is
// opened only as a place, and is not synced.
class DirectoryHeld : public SaveDirectory {
 public:
  DirectoryHeld(int at, const std::string& path) {
    fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    readable = fd >= 0;
#if defined(O_PATH)
    if (fd < 0 && errno == EACCES) fd = ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  }
  ~DirectoryHeld() override {
    if (pending_directory == fd) temporary_pending = 0;
    if (fd >= 0) ::close(fd);
  }
  DirectoryHeld(const DirectoryHeld&) = delete;
  DirectoryHeld& operator=(const DirectoryHeld&) = delete;

  int fd = -1;
  bool readable = false;
};

int directory_of(const SaveTarget& target) {
  const auto* directory = static_cast<const DirectoryHeld*>(target.directory.get());
  return directory == nullptr ? -1 : directory->fd;
}

// A path's directory and its last name: "a/b" is "a" and "b", "b" is "." and
// "b", "/b" is "/" and "b", and "a/" is "a/" and no name.
void split_path(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.rfind('/');
  directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text of the symbolic link `name` in `directory`; empty if it cannot be read.
std::string read_link(int directory, const std::string& name, std::size_t size_hint) {
  std::string text(std::max<std::size_t>(size_hint, 64) + 1, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(directory, name.c_str(), text.data(), text.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < text.size()) {
      text.resize(static_cast<std::size_t>(n));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
// Whether the file open as `fd` is append-only or immutable (chattr +a, +i),
// which forbids a rename over it or in it; false where that cannot be told.
bool append_only_or_immutable(int fd) {
  int flags = 0;
  return fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}
#endif

// Whether a rename in `directory` may replace the file `name` there, as far as
// the system lets that be told beforehand.
bool may_rename_over(const DirectoryHeld& directory, const std::string& name, const struct stat& file) {
  struct stat place;
  if (::fstat(directory.fd, &place) != 0) return false;
  // In a sticky directory such as /tmp, only the owner of the file or of the
  // directory, or the superuser, may take a name away.
  const uid_t user = ::geteuid();
  if ((place.st_mode & S_ISVTX) != 0 && user != 0 && user != file.st_uid && user != place.st_uid) return false;
  // A file mounted over its name (a bind mount) cannot be renamed over.
  if (place.st_dev != file.st_dev) return false;
#if defined(__linux__) && defined(STATX_MNT_ID)
  struct statx directory_mount;
  struct statx file_mount;
  if (::statx(directory.fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &directory_mount) == 0 &&
      ::statx(directory.fd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file_mount) == 0 &&
      (directory_mount.stx_mask & file_mount.stx_mask & STATX_MNT_ID) != 0 &&
      directory_mount.stx_mnt_id != file_mount.stx_mnt_id) {
    return false;
  }
#endif
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  const int fd = ::openat(directory.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const bool fixed = append_only_or_immutable(fd);
  if (fd >= 0) ::close(fd);
  if (fixed) return false;
#endif
  return true;
}

// Whether new names may come and old ones go in the directory.
bool may_change_names_in(const DirectoryHeld& directory) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  if (directory.readable && append_only_or_immutable(directory.fd)) return false;
#endif
  (void)directory;
  return true;
}

// Gives a new file the owner and group of the one it replaces, as far as the
// user may: only the superuser may give a file away, and others may give it
// only a group they belong to. Otherwise it stays the user's own.
void take_owner_of(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

// The extended attributes of a file, read through a descriptor where the file
// can be opened, otherwise through its name relative to its directory's.
class Attributes {
 public:
  Attributes(int directory, const std::string& name) {
    fd_ = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) path_ = "/proc/self/fd/" + std::to_string(directory) + "/" + name;
  }
  ~Attributes() {
    if (fd_ >= 0) ::close(fd_);
  }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  // The names, each ended by a zero byte; false if they cannot be listed,
  // true with none where the file system keeps no attributes.
  bool names(std::string& list) const {
    return fill(list, [this](char* buffer, std::size_t size) {
      return fd_ >= 0 ? ::flistxattr(fd_, buffer, size) : ::llistxattr(path_.c_str(), buffer, size);
    }) || errno == ENOTSUP;
  }
  bool value(const char* name, std::string& value) const {
    return fill(value, [this, name](char* buffer, std::size_t size) {
      return fd_ >= 0 ? ::fgetxattr(fd_, name, buffer, size) : ::lgetxattr(path_.c_str(), name, buffer, size);
    });
  }

 private:
  // Reads through `get` into `out`, with more room while it does not fit.
  template <typename Get>
  static bool fill(std::string& out, Get get) {
    out.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
      const ssize_t size = get(nullptr, 0);
      if (size < 0) return false;
      out.resize(static_cast<std::size_t>(size) + 1);
      const ssize_t n = get(out.data(), out.size());
      if (n >= 0) {
        out.resize(static_cast<std::size_t>(n));
        return true;
      }
      if (errno != ERANGE) return false;
    }
    return false;
  }

  int fd_ = -1;
  std::string path_;
};

constexpr char ACCESS_ACL[] = "system.posix_acl_access";

// The permission bits an access ACL (in the system's form of the attribute:
// a version, then tag, permissions and id of each entry, little-endian) gives
// the owning group: its own entry's, as far as the mask lets them through.
// Without that entry, none.
mode_t group_bits_of_acl(const std::string& acl) {
  constexpr unsigned GROUP_OBJ = 0x04, MASK = 0x10;
  unsigned group = 0;
  unsigned mask = 7;
  const auto* bytes = reinterpret_cast<const unsigned char*>(acl.data());
  for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const unsigned tag = bytes[at] | bytes[at + 1] << 8;
    const unsigned permissions = (bytes[at + 2] | bytes[at + 3] << 8) & 7;
    if (tag == GROUP_OBJ) group = permissions;
    if (tag == MASK) mask = permissions;
  }
  return static_cast<mode_t>((group & mask) << 3);
}

// Gives a new file the access of the one it replaces, never more: its owner,
// its permission bits, its access ACL and its other extended attributes.
// Where the ACL cannot be carried over, the owning group keeps no more than
// the ACL gave it (the group bits of an ACL's file are its mask, which may
// give more); where it cannot even be read, the group gets nothing.
void take_access_of(int directory, const std::string& name, const struct stat& old, int fd) {
  // The owner first, as changing it clears the set-user-ID bits.
  take_owner_of(fd, old);
  mode_t mode = old.st_mode & 07777;
  std::vector<std::pair<std::string, std::string>> attributes;
  const Attributes source(directory, name);
  std::string names;
  bool acl_known = source.names(names);
  for (std::size_t at = 0; at < names.size();) {
    const std::string attribute = names.c_str() + at;
    at += attribute.size() + 1;
    std::string value;
    if (!source.value(attribute.c_str(), value)) {
      if (attribute == ACCESS_ACL) acl_known = false;
      continue;
    }
    if (attribute == ACCESS_ACL) mode = (mode & ~mode_t{070}) | group_bits_of_acl(value);
    attributes.emplace_back(attribute, std::move(value));
  }
  if (!acl_known) mode &= ~mode_t{070};
  ::fchmod(fd, mode);
  // The ACL sets the group bits to its mask again, where it is copied. Other
  // attributes the user may not set (another's security label, say) stay
  // those of a new file.
  for (const auto& [attribute, value] : attributes) {
    ::fsetxattr(fd, attribute.c_str(), value.data(), value.size(), 0);
  }
}

class PosixHost : public Host {
 public:
  explicit PosixHost(HostMode mode) {
    // First, while every signal still has the disposition the program started
    // with; the ones ignored below are then ignored as well.
    catch_ending_signals();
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

  // The target is found from its directory, opened once; a symbolic link is
  // followed, link by link, to the directory and the name it leads to, which
  // are the ones saved in. Every later step works in that directory, through
  // its descriptor, so no path is ever longer than one name.
  SaveTarget find_save_target(const char* typed_name) override {
    SaveTarget target;
    target.kind = TARGET_UNWRITABLE;
    std::string directory_path;
    split_path(std::string(typed_name), directory_path, target.path);
    auto directory = std::make_unique<DirectoryHeld>(AT_FDCWD, directory_path);
    struct stat info;
    for (int links = 0;; ++links) {
      if (directory->fd < 0 || target.path.empty() || target.path == "." || target.path == "..") return target;
      if (::fstatat(directory->fd, target.path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return target;
        // Nothing there: a new file, also where a symbolic link led nowhere.
        if (may_change_names_in(*directory)) target.kind = TARGET_NEW;
        target.directory = std::move(directory);
        return target;
      }
      if (!S_ISLNK(info.st_mode)) break;
      const std::string link = read_link(directory->fd, target.path, static_cast<std::size_t>(info.st_size));
      if (link.empty() || links == 40) return target;
      split_path(link, directory_path, target.path);
      directory = std::make_unique<DirectoryHeld>(link[0] == '/' ? AT_FDCWD : directory->fd, directory_path);
    }
    if (S_ISDIR(info.st_mode)) return target;
    if (!S_ISREG(info.st_mode)) {
      target.kind = TARGET_IN_PLACE;
      return target;
    }
    // A file without any write permission is read-only, for the superuser as
    // well, whom the system would let write it: the user made it read-only so
    // that nothing would replace it. One the user may not write, or not
    // rename over, is not replaced either.
    const bool writable = (info.st_mode & 0222) != 0 &&
                          ::faccessat(directory->fd, target.path.c_str(), W_OK, AT_EACCESS) == 0;
    if (writable && may_change_names_in(*directory) && may_rename_over(*directory, target.path, info)) {
      target.kind = TARGET_FILE;
    }
    target.directory = std::move(directory);
    return target;
  }

  // The temporary file is named after its target and the program, with the
  // process number: book.dic.textan-4711.tmp. The ending signals wait while
  // it is made and recorded, so that none ends the program in between.
  std::unique_ptr<OutputStream> create_temporary(const SaveTarget& target, std::string& temporary) override {
    const int directory = directory_of(target);
    if (directory < 0) return nullptr;
    struct stat old;
    const bool replaces = target.kind == TARGET_FILE &&
                          ::fstatat(directory, target.path.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISREG(old.st_mode);
    const long longest = ::fpathconf(directory, _PC_NAME_MAX);
    const std::size_t max_length =
        longest > 0 ? std::min(static_cast<std::size_t>(longest), sizeof pending_name - 1) : sizeof pending_name - 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = temporary_name(target.path, static_cast<unsigned long>(::getpid()), attempt, max_length);
      int fd;
      {
        EndingSignalsHeld held;
        // A file that replaces another starts private and then takes the
        // other's access; a new one gets what the user's umask gives any new file.
        fd = ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
        if (fd >= 0) {
          std::memcpy(pending_name, temporary.c_str(), temporary.size() + 1);
          pending_directory = directory;
          temporary_pending = 1;
        }
      }
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return nullptr;
      if (replaces) take_access_of(directory, target.path, old, fd);
      auto* file = new (std::nothrow) FdOutput(fd, true);
      if (file == nullptr) {
        ::close(fd);
        remove_temporary(target, temporary);
      }
      return std::unique_ptr<OutputStream>(file);
    }
    return nullptr;
  }

  // A rename is made lasting by syncing the directory that holds the new name.
  bool replace_file(const SaveTarget& target, const std::string& temporary) override {
    const int directory = directory_of(target);
    if (directory < 0 || ::renameat(directory, temporary.c_str(), directory, target.path.c_str()) != 0) return false;
    temporary_pending = 0;
    if (static_cast<const DirectoryHeld*>(target.directory.get())->readable) ::fsync(directory);
    return true;
  }

  void remove_temporary(const SaveTarget& target, const std::string& temporary) override {
    const int directory = directory_of(target);
    if (directory >= 0) ::unlinkat(directory, temporary.c_str(), 0);
    temporary_pending = 0;
  }

  std::string open_failure() override { return open_errno_ != 0 ? std::strerror(open_errno_) : ""; }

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
