// Helpers for bench/run.sh, which times whole sessions of textan beside the
// tools a user would reach for instead.
//
//   bench_tool zipf OUT WORDS DISTINCT SEED
//       Writes a text of WORDS words drawn from DISTINCT different words with
//       a Zipf-like law (the word of rank r comes about 1/r as often as the
//       first), with the same text for the same seed on every machine.
//   bench_tool words OUT KIND COUNT CHUNKS
//       Writes COUNT distinct words of CHUNKS * 8 letters, one per line: with
//       KIND "colliding", words that all share the hash of a fixed seed (the
//       index's hash before it was keyed in every run, tests/colliding_words.h);
//       with KIND "random", random words of the same shape.
//   bench_tool measure [-d DIR] [-o OUT] [-i INPUT]... [-e NAME=VALUE]... -- PROGRAM ARGS...
//       Runs PROGRAM in DIR with standard output to OUT (default /dev/null)
//       and the INPUT files, one after another, written into a pipe to its
//       standard input (no INPUT: /dev/null). With -e, PROGRAM's environment
//       is those variables alone; without, it is this tool's. Prints the wall
//       time in seconds and the peak resident memory in KiB of PROGRAM alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tests/colliding_words.h"

namespace {

// splitmix64: small, fast, and the same everywhere.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
};

// The word of a rank: its rank in the letters a to y, a z, and up to seven
// more letters at random; the letters before the first z keep words unique.
std::string word_of_rank(std::uint64_t rank, Random& spelling) {
  std::string word;
  std::uint64_t n = rank;
  do {
    word += static_cast<char>('a' + n % 25);
    n /= 25;
  } while (n != 0);
  word += 'z';
  std::size_t extra = spelling.next() % 8;
  for (std::size_t i = 0; i < extra; ++i) word += static_cast<char>('a' + spelling.next() % 26);
  return word;
}

int zipf(const char* out_path, long words, long distinct, std::uint64_t seed) {
  if (words <= 0 || distinct <= 0) return 2;
  Random spelling{seed ^ 0x5DEECE66DULL};
  std::vector<std::string> vocabulary(static_cast<std::size_t>(distinct));
  for (long r = 0; r < distinct; ++r) vocabulary[static_cast<std::size_t>(r)] = word_of_rank(static_cast<std::uint64_t>(r), spelling);
  // Cumulative weights 1/(r+1); a draw is a binary search.
  std::vector<double> cumulative(static_cast<std::size_t>(distinct));
  double total = 0;
  for (long r = 0; r < distinct; ++r) cumulative[static_cast<std::size_t>(r)] = total += 1.0 / static_cast<double>(r + 1);
  std::FILE* out = std::fopen(out_path, "wb");
  if (out == nullptr) {
    std::perror(out_path);
    return 1;
  }
  Random draw{seed};
  static const char* const SEPARATORS[] = {" ", " ", " ", " ", " ", ", ", ". ", "\n", "; ", "! ", "? ", ": ", "\r\n"};
  for (long i = 0; i < words; ++i) {
    double target = draw.unit() * total;
    auto at = std::upper_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin();
    std::string& word = vocabulary[static_cast<std::size_t>(std::min<long>(at, distinct - 1))];
    std::uint64_t style = draw.next();
    if (style % 16 == 0) {
      std::string capital = word;
      capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
      std::fputs(capital.c_str(), out);
    } else {
      std::fputs(word.c_str(), out);
    }
    std::fputs(SEPARATORS[(style >> 8) % (sizeof SEPARATORS / sizeof SEPARATORS[0])], out);
  }
  if (std::fclose(out) != 0) {
    std::perror(out_path);
    return 1;
  }
  return 0;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies a file into the pipe; stops quietly when the reader has gone away.
// On Linux the pages go from the page cache into the pipe without a copy, so
// that the feeding does not slow the program down: `cat` copies each byte
// twice, which on a fast reader costs more than the reading itself.
void feed(int pipe_fd, const char* path) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    return;
  }
#if defined(__linux__)
  for (bool spliced = false;; spliced = true) {
    ssize_t n = ::splice(fd, nullptr, pipe_fd, nullptr, 1 << 20, SPLICE_F_MOVE);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    if (n < 0 && errno == EINVAL && !spliced) break;  // this file cannot be spliced: copy it
    ::close(fd);
    return;
  }
#endif
  std::vector<char> block(1 << 17);
  for (;;) {
    ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !write_all(pipe_fd, block.data(), static_cast<std::size_t>(n))) break;
  }
  ::close(fd);
}

double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int measure(int argc, char** argv) {
  const char* dir = nullptr;
  const char* out = "/dev/null";
  std::vector<const char*> inputs;
  std::vector<char*> environment;
  int i = 0;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) return 2;
    if (arg == "-d") dir = argv[++i];
    else if (arg == "-o") out = argv[++i];
    else if (arg == "-i") inputs.push_back(argv[++i]);
    else if (arg == "-e") environment.push_back(argv[++i]);
    else return 2;
  }
  if (i >= argc) return 2;
  char** command = argv + i;
  bool own_environment = !environment.empty();
  environment.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  if (!inputs.empty() && ::pipe(pipe_fds) != 0) return 1;
  ::signal(SIGPIPE, SIG_IGN);
  double start = now_seconds();
  pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    int in = inputs.empty() ? ::open("/dev/null", O_RDONLY) : pipe_fds[0];
    int out_fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out_fd < 0 || ::dup2(in, 0) < 0 || ::dup2(out_fd, 1) < 0) _exit(126);
    if (!inputs.empty()) {
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
    }
    if (dir != nullptr && ::chdir(dir) != 0) _exit(126);
    ::signal(SIGPIPE, SIG_DFL);
    if (own_environment) environ = environment.data();
    ::execvp(command[0], command);
    _exit(127);
  }
  if (!inputs.empty()) {
    ::close(pipe_fds[0]);
    for (const char* path : inputs) feed(pipe_fds[1], path);
    ::close(pipe_fds[1]);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 1;
  }
  double elapsed = now_seconds() - start;
  std::printf("%.4f %ld\n", elapsed, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int words(const char* out_path, const std::string& kind, std::size_t count, std::size_t chunks) {
  const std::vector<std::string> list = kind == "colliding" ? colliding::same_hash_words(count, chunks)
                                                            : colliding::random_words(count, chunks, 20261215);
  std::FILE* out = std::fopen(out_path, "wb");
  if (out == nullptr) return 1;
  for (const std::string& word : list) std::fprintf(out, "%s\n", word.c_str());
  return std::fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc >= 6 && std::strcmp(argv[1], "words") == 0) {
    return words(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10), std::strtoul(argv[5], nullptr, 10));
  }
  if (argc >= 6 && std::strcmp(argv[1], "zipf") == 0) {
    return zipf(argv[2], std::atol(argv[3]), std::atol(argv[4]), std::strtoull(argv[5], nullptr, 10));
  }
  if (argc >= 3 && std::strcmp(argv[1], "measure") == 0) return measure(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: bench_tool zipf OUT WORDS DISTINCT SEED\n"
                       "       bench_tool measure [-d DIR] [-o OUT] [-i INPUT]... [-e NAME=VALUE]... -- PROGRAM ARGS...\n");
  return 2;
}
