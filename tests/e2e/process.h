// Runs the real textan program as a child process, the way users meet it:
// standard input from a pipe, a file or a pseudo-terminal, standard output
// collected byte for byte. Every wait has a deadline; a child that misses it
// is killed, so a test can fail but never hang.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

/// How long any single wait on the program may take before the test gives up.
inline constexpr std::chrono::milliseconds PROGRAM_TIMEOUT{10'000};

/// The exit status given when the program missed its deadline and was killed,
/// or could not be started.
inline constexpr int STATUS_TIMED_OUT = -1;

/// The command that starts the program: TEXTAN_E2E_COMMAND split on spaces
/// when it is set (for example a Wine command and a textan.exe), else the
/// textan binary of this build.
std::vector<std::string> program_command();

/// True when TEXTAN_E2E_COMMAND starts something else than this build's own
/// POSIX binary.
bool program_is_foreign();

/// True when this build's own program runs through an emulator (qemu-user,
/// in a build for another architecture): the system calls it makes are the
/// emulator's to carry out, and a test that watches them closely cannot.
bool program_is_emulated();

/// What a finished run left behind.
struct ProgramResult {
  std::string output;  // every byte written to standard output
  int exit_status;     // the exit code, 128 + a signal number, or STATUS_TIMED_OUT
};

/// Where a piped run's standard input comes from.
enum class StandardInput { PIPE, REGULAR_FILE };

/// Runs the program in `directory` with `input` as the whole of its standard
/// input, then the end of input; returns when it has exited or was killed.
ProgramResult run_program(const std::string& directory, std::string_view input,
                          StandardInput kind = StandardInput::PIPE);

/// Runs the program as run_program does through a pipe, started by
/// `launcher`: a command that sets something up and then runs the command
/// that follows its own words, such as prlimit, setpriv or env.
ProgramResult run_launched(const std::vector<std::string>& launcher, const std::string& directory,
                           std::string_view input);

/// What a run with a command line left behind, standard error included.
struct CommandLineResult {
  std::string output;  // every byte written to standard output
  std::string errors;  // every byte written to standard error
  int exit_status;     // as in ProgramResult
};

/// Runs the program in `directory` with `arguments` after its name and
/// `input` as the whole of its standard input (a pipe), started by `launcher`
/// if it is given (see run_launched).
CommandLineResult run_with_arguments(const std::string& directory, const std::vector<std::string>& arguments,
                                     std::string_view input, const std::vector<std::string>& launcher = {});

/// True when a mount namespace can be made here (`unshare -m`, or `-rm` for
/// an ordinary user): a chroot or an unprivileged container may forbid it.
bool mount_namespace_available();

/// A program being talked to step by step: the test types, waits for the
/// program's answer, and types again.
class RunningProgram {
 public:
  enum Console { PIPES, TERMINAL };

  /// Starts the program in `directory`, through `launcher` if it is given
  /// (see run_launched). On TERMINAL its standard input and output are a
  /// pseudo-terminal with echo off, so that what is read back is only what
  /// the program wrote, byte for byte.
  RunningProgram(const std::string& directory, Console console, std::vector<std::string> launcher = {});
  /// Starts the program in `directory` with `standard_input` (a file) as its
  /// standard input and a pipe as its standard output.
  RunningProgram(const std::string& directory, std::FILE* standard_input);
  /// Starts the program in `directory` with `arguments` after its name, pipes
  /// as its standard input and output, and `standard_error` (a file) as its
  /// standard error; through `launcher` if it is given.
  RunningProgram(const std::string& directory, const std::vector<std::string>& arguments,
                 std::FILE* standard_error, std::vector<std::string> launcher = {});
  /// Kills the program if it is still running.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  /// True if the program was started.
  bool started() const { return pid_ > 0; }
  /// Sends keystrokes or piped bytes; false if they could not all be delivered
  /// in time.
  bool type(std::string_view bytes);
  /// On a terminal: Ctrl+D, the end-of-input key (meant for the start of a line).
  bool press_ctrl_d() { return type("\x04"); }
  /// Through pipes: closes standard input, the end of all input.
  void close_input();
  /// Through pipes: stops reading the program's output, so that its writes fail.
  void close_output();
  /// Waits until `text` appears in the program's output after what the previous
  /// wait found; false on a timeout or when the output ends first.
  bool wait_for(std::string_view text);
  /// Waits for the program to exit, collecting the rest of its output; returns
  /// its exit status.
  int finish();
  /// Everything the program has written so far.
  const std::string& output() const { return output_; }

 private:
  void start_with_pipes(const std::string& directory, int input_file_fd, int error_file_fd = -1);
  void start_on_terminal(const std::string& directory);
  // Reads what the program has written, waiting at most until `deadline`;
  // false once its output has ended.
  bool read_some(std::chrono::steady_clock::time_point deadline);
  int reap(std::chrono::steady_clock::time_point deadline);

  std::vector<std::string> launcher_;   // before the program's name
  std::vector<std::string> arguments_;  // after the program's name
  int pid_ = -1;
  int input_fd_ = -1;   // the test's end of the program's standard input
  int output_fd_ = -1;  // the test's end of the program's standard output
  bool output_ended_ = false;
  bool reaped_ = false;
  int exit_status_ = STATUS_TIMED_OUT;
  std::string output_;
  std::size_t waited_up_to_ = 0;  // output before this offset was matched by wait_for
};
