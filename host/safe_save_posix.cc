#include "host/safe_save_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/file_access_posix.h"
#include "host/temporary_name.h"

namespace {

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

// Why a rename in `directory` may not replace the file `name` there, as far
// as the system lets that be told beforehand, as the error the rename would
// give; 0 where it may.
int why_not_rename_over(const DirectoryHeld& directory, const std::string& name, const struct stat& file) {
  struct stat place;
  if (::fstat(directory.fd, &place) != 0) return errno;
  // In a sticky directory such as /tmp, only the owner of the file or of the
  // directory, or the superuser, may take a name away.
  const uid_t user = ::geteuid();
  if ((place.st_mode & S_ISVTX) != 0 && user != 0 && user != file.st_uid && user != place.st_uid) return EPERM;
  // A file mounted over its name (a bind mount) cannot be renamed over.
  if (place.st_dev != file.st_dev) return EBUSY;
#if defined(__linux__) && defined(STATX_MNT_ID)
  struct statx directory_mount;
  struct statx file_mount;
  if (::statx(directory.fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &directory_mount) == 0 &&
      ::statx(directory.fd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file_mount) == 0 &&
      (directory_mount.stx_mask & file_mount.stx_mask & STATX_MNT_ID) != 0 &&
      directory_mount.stx_mnt_id != file_mount.stx_mnt_id) {
    return EBUSY;
  }
#endif
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  const int fd = ::openat(directory.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const bool fixed = append_only_or_immutable(fd);
  if (fd >= 0) ::close(fd);
  if (fixed) return EPERM;
#endif
  (void)name;
  return 0;
}

// Whether new names may come and old ones go in the directory.
bool may_change_names_in(const DirectoryHeld& directory) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  if (directory.readable && append_only_or_immutable(directory.fd)) return false;
#endif
  (void)directory;
  return true;
}

// Whether the kernel guards links in sticky directories open to everyone
// (fs.protected_symlinks, which Debian sets); where that cannot be read on
// Linux, it is taken to.
bool links_are_protected() {
#if defined(__linux__)
  const int fd = ::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char value = '1';
  const bool read = ::read(fd, &value, 1) == 1;
  ::close(fd);
  return !read || value != '0';
#else
  return false;
#endif
}

// Whether the kernel would follow the symbolic link `link` (its status) in
// `directory`: in a sticky directory that everyone may write, such as /tmp,
// only a link of the directory's owner or of the user who follows it.
bool may_follow(const DirectoryHeld& directory, const struct stat& link) {
  struct stat place;
  if (::fstat(directory.fd, &place) != 0) return false;
  const mode_t open_sticky = S_ISVTX | S_IWOTH;
  if ((place.st_mode & open_sticky) != open_sticky) return true;
  if (link.st_uid == place.st_uid || link.st_uid == ::geteuid()) return true;
  return !links_are_protected();
}

// The descriptor of this program that `name` in `directory` is, when the
// directory is this program's own list of open descriptors (/proc/self/fd,
// which /dev/fd and /dev/stdout lead to); -1 otherwise.
int own_descriptor(const DirectoryHeld& directory, const std::string& name) {
#if defined(__linux__)
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  struct stat place;
  if (::fstat(directory.fd, &place) != 0) return -1;
  bool own = false;
  for (const char* list : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat info;
    own = own || (::stat(list, &info) == 0 && info.st_dev == place.st_dev && info.st_ino == place.st_ino);
  }
  const int descriptor = std::atoi(name.c_str());
  return own && descriptor != directory.fd ? descriptor : -1;
#else
  (void)directory;
  (void)name;
  return -1;
#endif
}

}  // namespace

void catch_ending_signals(bool catch_pipe) {
  const sigset_t set = ending_signals();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (::sigismember(&set, signal_number) != 1) continue;
    struct sigaction action = {};
    // A signal ignored from the start (nohup, a background job) stays ignored.
    const bool inherited = !(catch_pipe && signal_number == SIGPIPE);
    if (::sigaction(signal_number, nullptr, &action) != 0 || (inherited && action.sa_handler == SIG_IGN)) continue;
    action = {};
    action.sa_handler = remove_temporary_and_end;
    action.sa_mask = set;  // one handler at a time
    ::sigaction(signal_number, &action, nullptr);
  }
}

// The target is found from its directory, opened once; a symbolic link is
// followed, link by link, to the directory and the name it leads to, which
// are the ones saved in. Every later step works in that directory, through
// its descriptor, so no path is ever longer than one name.
SaveTarget find_target(const std::string& typed_path, SaveReport& report) {
  SaveTarget target;
  target.kind = TARGET_UNWRITABLE;
  report.failure = 0;
  auto refused = [&target, &report](int error) {
    report.failure = error;
    return std::move(target);
  };
  std::string directory_path;
  split_path(typed_path, directory_path, target.path);
  if (typed_path.empty()) return refused(ENOENT);
  auto directory = std::make_unique<DirectoryHeld>(AT_FDCWD, directory_path);
  struct stat info;
  for (int links = 0;; ++links) {
    if (directory->fd < 0) return refused(errno);
    if (target.path.empty() || target.path == "." || target.path == "..") return refused(EISDIR);
    if (::fstatat(directory->fd, target.path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return refused(errno);
      // Nothing there: a new file, also where a symbolic link led nowhere.
      if (!may_change_names_in(*directory)) return refused(EPERM);
      target.kind = TARGET_NEW;
      target.directory = std::move(directory);
      return target;
    }
    if (!S_ISLNK(info.st_mode)) break;
    // One of the program's own descriptors is written as the shell opened
    // it: a file opened for appending is appended to, never replaced.
    target.descriptor = own_descriptor(*directory, target.path);
    if (target.descriptor >= 0) {
      const int flags = ::fcntl(target.descriptor, F_GETFL);
      if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return refused(EBADF);
      target.kind = TARGET_IN_PLACE;
      return target;
    }
    if (!may_follow(*directory, info)) return refused(EACCES);
    const std::string link = read_link(directory->fd, target.path, static_cast<std::size_t>(info.st_size));
    if (link.empty()) return refused(errno);
    if (links == 40) return refused(ELOOP);
    split_path(link, directory_path, target.path);
    directory = std::make_unique<DirectoryHeld>(link[0] == '/' ? AT_FDCWD : directory->fd, directory_path);
  }
  if (S_ISDIR(info.st_mode)) return refused(EISDIR);
  if (!S_ISREG(info.st_mode)) {
    target.kind = TARGET_IN_PLACE;
    target.directory = std::move(directory);
    return target;
  }
  // A file without any write permission is read-only, for the superuser as
  // well, whom the system would let write it: the user made it read-only so
  // that nothing would replace it. One the user may not write, or not rename
  // over, is not replaced either.
  if ((info.st_mode & 0222) == 0) return refused(EACCES);
  if (::faccessat(directory->fd, target.path.c_str(), W_OK, AT_EACCESS) != 0) return refused(errno);
  if (!may_change_names_in(*directory)) return refused(EPERM);
  if (const int error = why_not_rename_over(*directory, target.path, info); error != 0) return refused(error);
  target.kind = TARGET_FILE;
  target.directory = std::move(directory);
  return target;
}

// Opened without waiting: a FIFO with nobody at its other end would
// otherwise block the program. What is there is written as it is: what the
// name was found to be (a device, a FIFO, a socket) and never a file, which
// would be written over in part.
int open_target_in_place(const SaveTarget& target, SaveReport& report) {
  report.failure = 0;
  int fd = -1;
  if (target.descriptor >= 0) {
    fd = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
  } else {
    const int directory = directory_of(target);
    if (directory < 0) {
      report.failure = ENOENT;
      return -1;
    }
    fd = ::openat(directory, target.path.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      struct stat info;
      int error = 0;
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || ::fstat(fd, &info) != 0) {
        error = errno;
      } else if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        error = EBUSY;  // no longer what it was found to be
      } else if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
      }
      if (error != 0) {
        ::close(fd);
        errno = error;
        fd = -1;
      }
    }
  }
  if (fd < 0) report.failure = errno;
  return fd;
}

// The temporary file is named after its target and the program, with the
// process number: book.dic.textan-4711.tmp. The ending signals wait while
// it is made and recorded, so that none ends the program in between.
int create_temporary_beside(const SaveTarget& target, std::string& temporary, SaveReport& report) {
  report = SaveReport{};
  const int directory = directory_of(target);
  if (directory < 0) {
    report.failure = ENOENT;
    return -1;
  }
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
    if (fd < 0) {
      report.failure = errno;
      return -1;
    }
    if (replaces) report.warnings = take_access_of(directory, target.path, old, fd, report.warning_error);
    return fd;
  }
  report.failure = EEXIST;
  return -1;
}

// A rename is made lasting by syncing the directory that holds the new name;
// a file system that keeps nothing in the system's caches has no sync.
ReplaceResult replace_target(const SaveTarget& target, const std::string& temporary) {
  const int directory = directory_of(target);
  if (directory < 0 || ::renameat(directory, temporary.c_str(), directory, target.path.c_str()) != 0) {
    return REPLACE_REFUSED;
  }
  temporary_pending = 0;
  if (!static_cast<const DirectoryHeld*>(target.directory.get())->readable) return REPLACE_DONE;
  return ::fsync(directory) == 0 || errno == EINVAL ? REPLACE_DONE : REPLACE_NOT_LASTING;
}

void remove_temporary_beside(const SaveTarget& target, const std::string& temporary) {
  const int directory = directory_of(target);
  if (directory >= 0) ::unlinkat(directory, temporary.c_str(), 0);
  temporary_pending = 0;
}
