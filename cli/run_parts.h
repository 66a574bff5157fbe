// What every run of the command line shares: its exit statuses, its
// messages on standard error, its inputs and where its result goes.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/texts.h"
#include "formats/escaping.h"
#include "host/host.h"
#include "io/progress.h"
#include "io/saved_file.h"
#include "io/text_source.h"
#include "language/language.h"
#include "segmentation/as_a_reader.h"

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// What the command line says on standard error, in the words of GNU tools.
class Errors {
 public:
  explicit Errors(Host& host) : out_(host.error_output()) {}

  void say(std::string_view about, std::string_view what) {
    std::string line = "textan: ";
    if (!about.empty()) line.append(quoted_for_message(about)).append(": ");
    line.append(what).append("\n");
    out_.write(line.data(), line.size());
  }
  /// About a file, named even when its name is empty, and with the system's
  /// reason after `what` where there is one.
  void say_about_file(const std::string& file, std::string_view what, const std::string& reason = {}) {
    std::string text(what);
    if (!reason.empty()) text.append(text.empty() ? "" : ": ").append(reason);
    say(file.empty() ? std::string_view("''") : std::string_view(file), text);
  }

 private:
  OutputStream& out_;
};

inline bool is_standard_input(const std::string& file) { return file == "-"; }

// Opens one input: a file by its path, read in text mode, or standard input,
// read as a keyboard text through a pipe; what it reads told to `progress`
// where there is one.
inline std::unique_ptr<TextSource> open_input(Host& host, const std::string& file, Errors& errors,
                                              Progress* progress = nullptr) {
  if (progress != nullptr) progress->next_file();
  if (is_standard_input(file)) {
    if (progress == nullptr) return std::make_unique<TextSource>(host.console_input(), TEXT_CONSOLE);
    return std::make_unique<TextSource>(progress->counted(host.console_input()), TEXT_CONSOLE);
  }
  std::unique_ptr<InputStream> stream = host.open_file(file.c_str());
  if (stream == nullptr) {
    std::string reason = host.open_failure();
    if (reason.empty()) {
      errors.say_about_file(file, translated(CLI_CANNOT_OPEN));
    } else {
      errors.say_about_file(file, "", reason);
    }
    return nullptr;
  }
  if (progress != nullptr) stream = progress->counted(std::move(stream));
  return std::make_unique<TextSource>(std::move(stream));
}

/// The progress of a run over `inputs`, shown as the options and standard
/// error have it.
std::unique_ptr<Progress> progress_of(Host& host, const Options& options, const std::vector<std::string>& inputs);

// Where the result goes: standard output, or a file saved as the menu saves
// one, which takes its target's place only once all of it is written.
class Destination {
 public:
  Destination(Host& host, const Options& options, Errors& errors)
      : host_(host), name_(options.output), errors_(errors) {}

  /// Opens the destination; false, with the reason said, when it cannot be.
  bool open() {
    if (name_.empty()) return true;
    file_ = create_saved_file(host_, name_.c_str());
    if (file_ == nullptr) errors_.say_about_file(name_, translated(CLI_CANNOT_WRITE), host_.save_failure());
    return file_ != nullptr;
  }
  OutputStream& stream() { return file_ != nullptr ? *file_ : host_.console_output(); }
  /// After the result was written: true when all of it is where it belongs.
  /// What the new file could not keep of the old one's is said, as cp -p says it.
  bool finish(bool written) {
    if (file_ != nullptr) written = written && file_->close();
    if (!written) {
      errors_.say(name_, translated(CLI_WRITE_ERROR));
      return false;
    }
    if (file_ == nullptr) return true;
    if ((file_->warnings() & SAVE_OWNER_NOT_KEPT) != 0) {
      errors_.say_about_file(name_,
                             translated(CLI_OWNER_NOT_KEPT));
    }
    if ((file_->warnings() & SAVE_ATTRIBUTES_NOT_KEPT) != 0) {
      errors_.say_about_file(name_, translated(CLI_ATTRIBUTES_NOT_KEPT),
                             file_->warning_reason());
    }
    return true;
  }

 private:
  Host& host_;
  std::string name_;
  Errors& errors_;
  std::unique_ptr<SavedFile> file_;
};

// What --unicode's analyses end by, other than a read error, which each
// caller says for its file: memory that ran out ends the run as it ends any
// other, and ICU's own failure is said.
class IcuFailed {};
inline void check_reader(ReaderStatus status) {
  if (status == READER_NO_MEMORY) throw std::bad_alloc();
  if (status == READER_ICU_FAILED) throw IcuFailed();
}
