#include "process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

using Clock = std::chrono::steady_clock;

// An unnamed temporary file, so that nothing appears in the working directory.
using TemporaryFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

namespace {
std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// This build's own program, through the emulator of a cross build, whose
// words come a line each.
std::vector<std::string> own_command() {
  std::vector<std::string> command;
  std::istringstream emulator(TEXTAN_PROGRAM_EMULATOR);
  for (std::string word; std::getline(emulator, word);) command.push_back(word);
  command.push_back(TEXTAN_PROGRAM);
  return command;
}
}  // namespace

std::vector<std::string> program_command() {
  if (const char* prefix = std::getenv("TEXTAN_E2E_COMMAND"); prefix != nullptr && *prefix != '\0') {
    std::vector<std::string> command = words_of(prefix);
    if (!command.empty()) return command;
  }
  return own_command();
}

bool program_is_foreign() { return program_command() != own_command(); }

bool program_is_emulated() { return !program_is_foreign() && *TEXTAN_PROGRAM_EMULATOR != '\0'; }

namespace {
// This build's program speaks the user's language; the tests expect its own
// texts, so whatever the locale of the shell that runs them, it runs in the C
// locale unless a test's launcher sets another.
[[maybe_unused]] const bool IN_THE_C_LOCALE = [] {
  if (program_is_foreign()) return false;
  ::setenv("LC_ALL", "C", 1);
  ::unsetenv("LANGUAGE");
  return true;
}();
}  // namespace

ProgramResult run_program(const std::string& directory, std::string_view input, StandardInput kind) {
  if (kind == StandardInput::REGULAR_FILE) {
    TemporaryFile file(std::tmpfile(), std::fclose);
    if (file == nullptr || std::fwrite(input.data(), 1, input.size(), file.get()) != input.size() ||
        std::fflush(file.get()) != 0) {
      return {"", STATUS_TIMED_OUT};
    }
    std::rewind(file.get());
    RunningProgram program(directory, file.get());
    int status = program.finish();
    return {program.output(), status};
  }
  RunningProgram program(directory, RunningProgram::PIPES);
  program.type(input);
  program.close_input();
  int status = program.finish();
  return {program.output(), status};
}

ProgramResult run_launched(const std::vector<std::string>& launcher, const std::string& directory,
                           std::string_view input) {
  RunningProgram program(directory, RunningProgram::PIPES, launcher);
  program.type(input);
  program.close_input();
  int status = program.finish();
  return {program.output(), status};
}

CommandLineResult run_with_arguments(const std::string& directory, const std::vector<std::string>& arguments,
                                     std::string_view input, const std::vector<std::string>& launcher) {
  TemporaryFile errors(std::tmpfile(), std::fclose);
  if (errors == nullptr) return {"", "", STATUS_TIMED_OUT};
  RunningProgram program(directory, arguments, errors.get(), launcher);
  program.type(input);
  program.close_input();
  int status = program.finish();
  CommandLineResult result{program.output(), "", status};
  std::rewind(errors.get());
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors.get())) > 0;) result.errors.append(buffer, n);
  return result;
}

namespace {

// The argument vector for exec, built before fork: the child only calls
// functions that are safe between fork and exec.
struct Arguments {
  std::vector<std::string> words;
  std::vector<char*> pointers;
  Arguments(const std::vector<std::string>& launcher, const std::vector<std::string>& extra) : words(launcher) {
    std::vector<std::string> program = program_command();
    words.insert(words.end(), program.begin(), program.end());
    words.insert(words.end(), extra.begin(), extra.end());
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
  }
};

[[noreturn]] void exec_program(const std::string& directory, Arguments& arguments) {
  if (::chdir(directory.c_str()) == 0) ::execvp(arguments.pointers[0], arguments.pointers.data());
  static const char message[] = "e2e: cannot start the program\n";
  [[maybe_unused]] ssize_t ignored = ::write(2, message, sizeof message - 1);
  ::_exit(127);
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

int milliseconds_until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

RunningProgram::RunningProgram(const std::string& directory, Console console, std::vector<std::string> launcher)
    : launcher_(std::move(launcher)) {
  // A program that stops reading must show up as a failed write here, not end
  // the test process by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  if (console == TERMINAL) {
    start_on_terminal(directory);
  } else {
    start_with_pipes(directory, -1);
  }
}

RunningProgram::RunningProgram(const std::string& directory, std::FILE* standard_input) {
  ::signal(SIGPIPE, SIG_IGN);
  start_with_pipes(directory, ::fileno(standard_input));
}

RunningProgram::RunningProgram(const std::string& directory, const std::vector<std::string>& arguments,
                               std::FILE* standard_error, std::vector<std::string> launcher)
    : launcher_(std::move(launcher)), arguments_(arguments) {
  ::signal(SIGPIPE, SIG_IGN);
  start_with_pipes(directory, -1, ::fileno(standard_error));
}

void RunningProgram::start_with_pipes(const std::string& directory, int input_file_fd, int error_file_fd) {
  Arguments arguments(launcher_, arguments_);
  int to_program[2] = {-1, -1};
  int from_program[2];
  if (input_file_fd < 0 && ::pipe2(to_program, O_CLOEXEC) != 0) return;
  if (::pipe2(from_program, O_CLOEXEC) != 0) {
    ::close(to_program[0]);
    ::close(to_program[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);
    ::dup2(input_file_fd >= 0 ? input_file_fd : to_program[0], 0);
    ::dup2(from_program[1], 1);
    if (error_file_fd >= 0) ::dup2(error_file_fd, 2);
    exec_program(directory, arguments);
  }
  // Its own process group, so that whatever it starts is killed with it.
  if (pid_ > 0) ::setpgid(pid_, pid_);
  if (input_file_fd < 0) ::close(to_program[0]);
  ::close(from_program[1]);
  if (pid_ < 0) {
    if (input_file_fd < 0) ::close(to_program[1]);
    ::close(from_program[0]);
    return;
  }
  input_fd_ = input_file_fd < 0 ? to_program[1] : -1;
  output_fd_ = from_program[0];
  if (input_fd_ >= 0) set_nonblocking(input_fd_);
  set_nonblocking(output_fd_);
}

void RunningProgram::start_on_terminal(const std::string& directory) {
  Arguments arguments(launcher_, arguments_);
  int terminal = -1;
  int program_side = -1;
  if (::openpty(&terminal, &program_side, nullptr, nullptr, nullptr) != 0) return;
  // The program's side of the terminal is set up before the program exists,
  // so that nothing typed can be echoed. It stays in canonical mode, so that
  // Ctrl+D at the start of a line is an end of input, as for a user. Echo is
  // off, so that what the test reads back is only what the program wrote.
  // Output processing (OPOST) is off too: with it the terminal would turn
  // every "\n" the program writes into "\r\n", and the test compares the
  // program's own bytes.
  struct termios settings;
  if (::tcgetattr(program_side, &settings) == 0) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(program_side, TCSANOW, &settings);
  }
  // The terminal becomes standard input and output; standard error stays the
  // test's, so that what a wrapper such as Wine says there does not mix with
  // the program's output.
  int test_stderr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(terminal);
    if (::login_tty(program_side) != 0) ::_exit(127);
    if (test_stderr >= 0) ::dup2(test_stderr, 2);
    exec_program(directory, arguments);
  }
  if (test_stderr >= 0) ::close(test_stderr);
  ::close(program_side);
  if (pid_ < 0) {
    ::close(terminal);
    return;
  }
  ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
  set_nonblocking(terminal);
  input_fd_ = terminal;
  output_fd_ = terminal;
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0 && !reaped_) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (input_fd_ >= 0 && input_fd_ != output_fd_) ::close(input_fd_);
  if (output_fd_ >= 0) ::close(output_fd_);
}

bool RunningProgram::type(std::string_view bytes) {
  if (input_fd_ < 0) return bytes.empty();
  Clock::time_point deadline = Clock::now() + PROGRAM_TIMEOUT;
  const bool one_fd = input_fd_ == output_fd_;
  while (!bytes.empty()) {
    // The program's output is drained meanwhile: a program blocked on full
    // output would never read its input.
    pollfd fds[2] = {{input_fd_, static_cast<short>(one_fd ? POLLOUT | POLLIN : POLLOUT), 0},
                     {output_fd_, POLLIN, 0}};
    nfds_t count = one_fd ? 1 : 2;
    int ready = ::poll(fds, count, milliseconds_until(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if ((one_fd ? fds[0].revents & POLLIN : fds[1].revents) != 0) read_some(Clock::now());
    if (fds[0].revents & POLLOUT) {
      ssize_t written = ::write(input_fd_, bytes.data(), bytes.size());
      if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      return false;
    }
  }
  return true;
}

void RunningProgram::close_input() {
  if (input_fd_ >= 0 && input_fd_ != output_fd_) {
    ::close(input_fd_);
    input_fd_ = -1;
  }
}

void RunningProgram::close_output() {
  if (output_fd_ >= 0 && input_fd_ != output_fd_) {
    ::close(output_fd_);
    output_fd_ = -1;
    output_ended_ = true;
  }
}

bool RunningProgram::read_some(Clock::time_point deadline) {
  if (output_ended_ || output_fd_ < 0) return false;
  pollfd fd = {output_fd_, POLLIN, 0};
  int ready = ::poll(&fd, 1, milliseconds_until(deadline));
  if (ready <= 0) return true;
  char buffer[65536];
  ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    // A pipe reports the end as 0 bytes; a pseudo-terminal whose program has
    // gone reports it as the error EIO.
    output_ended_ = true;
  }
  return !output_ended_;
}

bool RunningProgram::wait_for(std::string_view text) {
  Clock::time_point deadline = Clock::now() + PROGRAM_TIMEOUT;
  for (;;) {
    std::size_t found = output_.find(text, waited_up_to_);
    if (found != std::string::npos) {
      waited_up_to_ = found + text.size();
      return true;
    }
    if (Clock::now() >= deadline || !read_some(deadline)) return false;
  }
}

int RunningProgram::finish() {
  if (pid_ <= 0) return STATUS_TIMED_OUT;
  close_input();
  Clock::time_point deadline = Clock::now() + PROGRAM_TIMEOUT;
  int status = reap(deadline);
  // The program has exited; take what it wrote last. Something it started
  // could still hold the output open, so the end of output is not awaited
  // for long.
  Clock::time_point drain_deadline = Clock::now() + std::chrono::milliseconds(500);
  while (Clock::now() < drain_deadline && read_some(drain_deadline)) {
  }
  return status;
}

int RunningProgram::reap(Clock::time_point deadline) {
  while (!reaped_) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) exit_status_ = 128 + WTERMSIG(status);
      break;
    }
    if (Clock::now() >= deadline) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      reaped_ = true;
      exit_status_ = STATUS_TIMED_OUT;
      break;
    }
    // Keep the output flowing while waiting: a program blocked on a full pipe
    // would never exit.
    if (!read_some(std::min(deadline, Clock::now() + std::chrono::milliseconds(20)))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return exit_status_;
}

bool mount_namespace_available() {
  // The launcher's own command ends before the program would start.
  static const bool available =
      run_with_arguments(".", {}, "", {"unshare", ::geteuid() == 0 ? "-m" : "-rm", "sh", "-c", "exit 0"})
          .exit_status == 0;
  return available;
}
