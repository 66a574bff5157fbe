// The Windows build on a Windows console, as Wine gives one: started on a
// terminal, the program gets a real console (GetConsoleMode succeeds) read in
// line mode, and the user ends a keyboard text with Ctrl+Z at the start of a
// line, then Enter. TEXTAN_E2E_COMMAND names the Wine command and textan.exe;
// without it these tests skip.
//
// Wine's console draws on the terminal with escape sequences, echoes what is
// typed and ends lines with CR LF, so the screen is compared in pieces: each
// answer the program owes is waited for, with those decorations removed.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "texts.h"

using namespace text;

namespace {

using Clock = std::chrono::steady_clock;

// Wine's first start in a prefix is slow; every later wait is short.
constexpr std::chrono::seconds WAIT_LIMIT{30};

std::vector<std::string> wine_command() {
  std::vector<std::string> words;
  if (const char* command = std::getenv("TEXTAN_E2E_COMMAND")) {
    std::istringstream split(command);
    for (std::string word; split >> word;) words.push_back(word);
  }
  return words;
}

// The screen without Wine's escape sequences and carriage returns. Wine draws
// a blank at the end of a line as a move of the cursor ("\x1b[1C"); that move
// is taken back to blanks.
std::string plain(std::string_view screen) {
  std::string text;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
      std::size_t start = i + 2;
      i = start;
      while (i < screen.size() && !(screen[i] >= 0x40 && screen[i] <= 0x7e)) ++i;
      if (i < screen.size() && screen[i] == 'C') {
        int moves = std::atoi(std::string(screen.substr(start, i - start)).c_str());
        text.append(moves > 0 ? moves : 1, ' ');
      }
    } else if (screen[i] != '\r') {
      text += screen[i];
    }
  }
  return text;
}

// textan.exe under Wine on a pseudo-terminal of its own.
class WineConsole {
 public:
  WineConsole(const std::string& directory, const std::vector<std::string>& command) {
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      // Keys go to Wine's console as they are typed: Enter as CR and Ctrl+Z
      // as the byte 0x1A, not the terminal's suspend key. Wine turns the
      // terminal raw itself, but only a while after it starts.
      struct termios settings;
      if (::tcgetattr(0, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(0, TCSANOW, &settings);
      }
      std::vector<char*> arguments;
      for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
      arguments.push_back(nullptr);
      if (::chdir(directory.c_str()) == 0) ::execvp(arguments[0], arguments.data());
      ::_exit(127);
    }
    if (terminal_ >= 0) ::fcntl(terminal_, F_SETFL, ::fcntl(terminal_, F_GETFL) | O_NONBLOCK);
  }

  ~WineConsole() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }

  WineConsole(const WineConsole&) = delete;
  WineConsole& operator=(const WineConsole&) = delete;

  bool started() const { return pid_ > 0; }

  /// Types keys; Enter is "\r", as a terminal sends it. False if they could
  /// not all be typed in time.
  bool type(std::string_view keys) {
    Clock::time_point deadline = Clock::now() + WAIT_LIMIT;
    while (!keys.empty()) {
      ssize_t n = ::write(terminal_, keys.data(), keys.size());
      if (n > 0) {
        keys.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      // The console may be waiting for its output to be read before it reads on.
      if (Clock::now() >= deadline || !read_some(Clock::now() + std::chrono::milliseconds(10))) return false;
    }
    return true;
  }

  /// Waits until `text` appears on the screen after what was waited for
  /// before; false if it does not come in time.
  bool wait_for(std::string_view text) {
    Clock::time_point deadline = Clock::now() + WAIT_LIMIT;
    for (;;) {
      std::string screen = plain(screen_);
      std::size_t found = screen.find(text, seen_);
      if (found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      if (Clock::now() >= deadline || !read_some(deadline)) return false;
    }
  }

  /// Waits for the program to end; its exit status, or -1 if it did not end in time.
  int finish() {
    Clock::time_point deadline = Clock::now() + WAIT_LIMIT;
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      read_some(Clock::now() + std::chrono::milliseconds(50));
    }
    return -1;
  }

  /// Everything shown so far, decorations removed.
  std::string screen() const { return plain(screen_); }

 private:
  void wait_readable(std::chrono::milliseconds limit) {
    pollfd fd = {terminal_, POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(limit.count()));
  }

  // Reads what the console drew; false once the terminal is closed.
  bool read_some(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    wait_readable(std::max(left, std::chrono::milliseconds(0)));
    char buffer[4096];
    ssize_t n = ::read(terminal_, buffer, sizeof buffer);
    if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
  }

  int pid_ = -1;
  int terminal_ = -1;
  bool reaped_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

class WineConsoleSession : public testing::Test {
 protected:
  void SetUp() override {
    if (wine_command().empty()) GTEST_SKIP() << "TEXTAN_E2E_COMMAND names no Windows build";
    ASSERT_FALSE(work.path().empty()) << "no scratch directory";
    console = std::make_unique<WineConsole>(work.path(), wine_command());
    ASSERT_TRUE(console->started());
  }

  // Types one line and waits for the program's answer to it.
  void answer(std::string_view line, std::string_view expected) {
    ASSERT_TRUE(console->type(std::string(line) + "\r"));
    ASSERT_TRUE(console->wait_for(expected)) << "after " << testing::PrintToString(std::string(line))
                                            << " the screen is:\n" << console->screen();
  }

  ScratchDir work;
  std::unique_ptr<WineConsole> console;
};

TEST_F(WineConsoleSession, CtrlZThenEnterEndsATextAndTheNextMenuReadsTheConsoleAtOnce) {
  ASSERT_TRUE(console->wait_for(MAIN_MENU));
  answer("1", INPUT_MENU);
  answer("1", MAIN_MENU);
  answer("3", ENTER_TEXT);
  ASSERT_TRUE(console->type("one two\rthree. four!\r"));
  answer("\x1a", "Dumite sa 4\n" + MAIN_MENU);
  // A second text at once: the console reads on after the first one's end.
  answer("4", ENTER_TEXT);
  ASSERT_TRUE(console->type("A b. C d? e\r"));
  answer("\x1a", "Izrecheniqta sa 3\n" + MAIN_MENU);
  answer("9", FAREWELL);
  EXPECT_EQ(console->finish(), 0);
}

TEST_F(WineConsoleSession, WhatFollowsCtrlZOnItsLineIsDropped) {
  ASSERT_TRUE(console->wait_for(MAIN_MENU));
  answer("1", INPUT_MENU);
  answer("1", MAIN_MENU);
  answer("3", ENTER_TEXT);
  ASSERT_TRUE(console->type("one two\r"));
  answer("\x1a three four", "Dumite sa 2\n" + MAIN_MENU);
  answer("3", ENTER_TEXT);
  // Were the 9 a reply to the menu, the program would end here.
  answer("\x1a" "9", "Dumite sa 0\n" + MAIN_MENU);
  answer("9", FAREWELL);
  EXPECT_EQ(console->finish(), 0);
}

TEST_F(WineConsoleSession, CtrlZInsideALineIsAnOrdinaryCharacter) {
  ASSERT_TRUE(console->wait_for(MAIN_MENU));
  answer("1", INPUT_MENU);
  answer("1", MAIN_MENU);
  answer("3", ENTER_TEXT);
  ASSERT_TRUE(console->type("one\x1a two\r"));
  answer("\x1a", "Dumite sa 2\n" + MAIN_MENU);
  answer("9", FAREWELL);
  EXPECT_EQ(console->finish(), 0);
}

TEST_F(WineConsoleSession, CtrlZAtAMenuIsNoReply) {
  ASSERT_TRUE(console->wait_for(MAIN_MENU));
  answer("\x1a", MAIN_MENU);
  answer("1", INPUT_MENU);
  answer("\x1a", INPUT_MENU);
  answer("3", BACK_TO_MAIN_MENU + MAIN_MENU);
  answer("9", FAREWELL);
  EXPECT_EQ(console->finish(), 0);
}

TEST_F(WineConsoleSession, CtrlZAtTheNamePromptLeavesNoInputAndTheMenuReadsOn) {
  ASSERT_TRUE(console->wait_for(MAIN_MENU));
  answer("1", INPUT_MENU);
  answer("2", ENTER_NAME);
  answer("\x1a", NO_NAME + MAIN_MENU);
  answer("3", NO_INPUT + MAIN_MENU);
  answer("9", FAREWELL);
  EXPECT_EQ(console->finish(), 0);
}

}  // namespace
