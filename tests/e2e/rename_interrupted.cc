// Loaded into the program with LD_PRELOAD by the saving tests. The program's
// rename() writes the name of the file it was to rename to the file named by
// TEXTAN_TEST_RENAME_LOG, then raises the signal numbered in
// TEXTAN_TEST_SIGNAL: a test sees what the program leaves behind when it is
// ended after its temporary file is made and before that file takes its
// target's place.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* /*to*/) noexcept {
  if (const char* log = std::getenv("TEXTAN_TEST_RENAME_LOG")) {
    int fd = ::open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] ssize_t written = ::write(fd, from, std::strlen(from));
      ::close(fd);
    }
  }
  if (const char* signal_number = std::getenv("TEXTAN_TEST_SIGNAL")) ::raise(std::atoi(signal_number));
  errno = EIO;
  return -1;
}
