// The memory a dictionary build holds, as the system counts it for the
// process (its largest resident set): a text whose first word holds a stray
// byte takes no more than the same text without it. The suite's name
// contains "Posix": it needs this build's own program and wait4.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "scratch_dir.h"

namespace {

// A UTF-8 text of about `bytes` bytes: Cyrillic words drawn from a few
// thousand, lower case, with a first capital now and then and all capitals
// more rarely, as a book has them.
std::string cyrillic_book(std::size_t bytes) {
  const char* const letters[] = {"\xD0\xB0", "\xD0\xB1", "\xD0\xB2", "\xD0\xB4", "\xD0\xB5", "\xD0\xB8",
                                 "\xD0\xBA", "\xD0\xBB", "\xD0\xBC", "\xD0\xBD", "\xD0\xBE", "\xD0\xBF",
                                 "\xD1\x80", "\xD1\x81", "\xD1\x82", "\xD1\x8A", "\xD1\x8F"};
  std::mt19937 random(28);
  std::vector<std::string> vocabulary(5000);
  for (std::string& word : vocabulary) {
    for (unsigned n = 2 + random() % 8; n > 0; --n) word += letters[random() % 17];
  }
  std::string text;
  text.reserve(bytes + 64);
  while (text.size() < bytes) {
    std::string letters_of = vocabulary[random() % vocabulary.size()];
    const unsigned how = random() % 10;
    if (how >= 7) {
      // A capital: D0 B0-BF to D0 90-9F, D1 80-8F to D0 A0-AF.
      for (std::size_t i = 0; i < (how == 9 ? letters_of.size() : 2); i += 2) {
        if (letters_of[i] == '\xD0') {
          letters_of[i + 1] = static_cast<char>(letters_of[i + 1] - 0x20);
        } else {
          letters_of[i] = '\xD0';
          letters_of[i + 1] = static_cast<char>(letters_of[i + 1] + 0x20);
        }
      }
    }
    text += letters_of;
    text += random() % 12 == 0 ? ".\n" : " ";
  }
  return text;
}

// The largest resident set, in KiB, of `textan -d --format=tsv FILE`, its
// output thrown away; -1 when it could not run or did not end well.
long peak_of_build(const std::string& file) {
  // The program as the tests start it: under a cross build's emulator, the
  // emulator's peak is the program's, with the emulator's own beside it.
  std::vector<std::string> command = program_command();
  for (const char* argument : {"-d", "--format=tsv"}) command.emplace_back(argument);
  command.push_back(file);
  std::vector<char*> arguments;
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(127);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  rusage usage{};
  pid_t ended;
  while ((ended = wait4(child, &status, WNOHANG, &usage)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// A Latin-1 "Café" as the first word of a UTF-8 book, whose first word then
// says Windows-1251 while the whole text says UTF-8: its build holds about
// what the same book's without that byte does. A build that kept something
// for each word of the text, instead of each distinct word, would hold
// several times as much.
TEST(BuildMemoryPosix, AStrayByteInTheFirstWordTakesNoMoreMemory) {
  if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
  ScratchDir work;
  ASSERT_FALSE(work.path().empty()) << "no scratch directory";
  const std::string book = cyrillic_book(12 << 20);
  work.write("clean.txt", "Cafe " + book);
  work.write("stray.txt", "Caf\xE9 " + book);
  const long clean = peak_of_build(work / "clean.txt");
  const long stray = peak_of_build(work / "stray.txt");
  ASSERT_GT(clean, 0) << "the build of the clean book did not end well";
  ASSERT_GT(stray, 0) << "the build of the book with a stray byte did not end well";
  EXPECT_LE(stray, clean * 13 / 10 + 4096) << "peak KiB: " << stray << " with the stray byte, " << clean << " without";
}

}  // namespace
