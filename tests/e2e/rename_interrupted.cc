// Loaded into the program with LD_PRELOAD by the saving tests, to act in the
// middle of a save: at one step of it, named by TEXTAN_TEST_STEP, once the
// system has done that step. The steps are the temporary file's creation
// ("openat", a name with ".textan-" in it), a write to it ("write"), its sync
// ("fsync"), its closing ("close") and its rename ("renameat", the default;
// there the action comes first and the rename then fails).
//
//   TEXTAN_TEST_SIGNAL       the number of a signal raised at that step
//   TEXTAN_TEST_MOVE_FROM    a directory renamed at that step ...
//   TEXTAN_TEST_MOVE_TO      ... to this path, and the save goes on
//   TEXTAN_TEST_RENAME_LOG   a file the temporary file's name is written to
//                            once it is made
//   TEXTAN_TEST_FAIL         a call made to fail, whatever the step:
//                            "directory-fsync" (the sync of a directory, EIO),
//                            "fchmod" (EPERM) or "fsetxattr" (ENOTSUP)
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

int temporary_fd = -1;

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool is_step(const char* step) {
  const char* chosen = std::getenv("TEXTAN_TEST_STEP");
  return std::strcmp(chosen != nullptr ? chosen : "renameat", step) == 0;
}

void log_name(const char* name) {
  if (const char* log = std::getenv("TEXTAN_TEST_RENAME_LOG")) {
    int fd = ::open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] ssize_t written = next<ssize_t (*)(int, const void*, size_t)>("write")(fd, name, std::strlen(name));
      next<int (*)(int)>("close")(fd);
    }
  }
}

bool fails(const char* call) {
  const char* chosen = std::getenv("TEXTAN_TEST_FAIL");
  return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

// What the test asked for at its step.
void act(const char* step) {
  if (!is_step(step)) return;
  const char* from = std::getenv("TEXTAN_TEST_MOVE_FROM");
  const char* to = std::getenv("TEXTAN_TEST_MOVE_TO");
  if (from != nullptr && to != nullptr) ::rename(from, to);
  if (const char* signal_number = std::getenv("TEXTAN_TEST_SIGNAL")) ::raise(std::atoi(signal_number));
}

}  // namespace

extern "C" int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const int fd = next<int (*)(int, const char*, int, ...)>("openat")(directory, path, flags, mode);
  if (fd >= 0 && std::strstr(path, ".textan-") != nullptr) {
    temporary_fd = fd;
    log_name(path);
    act("openat");
  }
  return fd;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  const ssize_t n = next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
  if (fd == temporary_fd) act("write");
  return n;
}

extern "C" int fsync(int fd) {
  struct stat info;
  if (fails("directory-fsync") && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  const int result = next<int (*)(int)>("fsync")(fd);
  if (fd == temporary_fd) act("fsync");
  return result;
}

extern "C" int close(int fd) {
  const int result = next<int (*)(int)>("close")(fd);
  if (fd == temporary_fd) {
    temporary_fd = -1;
    act("close");
  }
  return result;
}

extern "C" int renameat(int from_directory, const char* from, int to_directory, const char* to) noexcept {
  if (is_step("renameat")) {
    act("renameat");
    if (std::getenv("TEXTAN_TEST_SIGNAL") != nullptr) {
      errno = EIO;
      return -1;
    }
  }
  return next<int (*)(int, const char*, int, const char*)>("renameat")(from_directory, from, to_directory, to);
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  if (fails("fchmod")) {
    errno = EPERM;
    return -1;
  }
  return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  if (fails("fsetxattr")) {
    errno = ENOTSUP;
    return -1;
  }
  return next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, name, value, size, flags);
}
