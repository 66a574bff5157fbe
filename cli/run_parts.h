// What every analysis of the command line shares: its messages on standard
// error, its inputs and where its result goes.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "host/host.h"
#include "host/processors.h"
#include "io/progress.h"
#include "io/saved_file.h"
#include "segmentation/as_a_reader.h"
#include "segmentation/unicode_words.h"
#include "io/text_source.h"

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// What the command line says on standard error, in the words of GNU tools.
class Errors {
 public:
  explicit Errors(Host& host) : out_(host.error_output()) {}
  /// Messages written to `out`, such as those of one file kept until the
  /// files before it are done.
  explicit Errors(OutputStream& out) : out_(out) {}

  /// "textan: ABOUT: WHAT", ABOUT quoted where it holds control bytes.
  void say(std::string_view about, std::string_view what);
  /// About a file, named even when its name is empty, and with the system's
  /// reason after `what` where there is one.
  void say_about_file(const std::string& file, std::string_view what, const std::string& reason = {});

 private:
  OutputStream& out_;
};

inline bool is_standard_input(const std::string& file) { return file == "-"; }

/// The threads of an analysis: -j's, or one a processor.
inline unsigned jobs_of(const Options& options) {
  return options.jobs != 0 ? options.jobs : jobs_for_the_processors();
}

/// The threads of the plain dictionary of `source`: -j's, or those of the
/// processors for a dictionary (two on two processors for a regular file).
inline unsigned dictionary_jobs_of(const Options& options, const TextSource& source) {
  return options.jobs != 0 ? options.jobs : jobs_for_a_dictionary(source.regular_file() != nullptr);
}

/// Opens one input: a file by its path, read in text mode, or standard
/// input, read as a keyboard text through a pipe; nullptr, said so, when it
/// does not open. What it reads is told to `progress` where there is one.
std::unique_ptr<TextSource> open_input(Host& host, const std::string& file, Errors& errors,
                                       Progress* progress = nullptr);

/// Appends every byte of `file` (standard input for -) to `bytes`, as they
/// are, telling `progress` of them where there is one; false, said so, when
/// it cannot be opened or read.
bool read_bytes(Host& host, const std::string& file, Errors& errors, std::string& bytes,
                Progress* progress = nullptr);

/// The progress of a run over `inputs`, shown as the options and standard
/// error have it.
std::unique_ptr<Progress> progress_of(Host& host, const Options& options, const std::vector<std::string>& inputs);

// What --unicode's analyses end by, other than a read error, which each
// caller says for its file: memory that ran out ends the run as it ends any
// other, and ICU's own failure (IcuFailed) is said.
inline void check_reader(ReaderStatus status) {
  if (status == READER_NO_MEMORY) throw std::bad_alloc();
  if (status == READER_ICU_FAILED) throw IcuFailed();
}
inline void check_unicode(UnicodeStatus status) {
  if (status == UNICODE_NO_MEMORY) throw std::bad_alloc();
  if (status != UNICODE_DONE) throw IcuFailed();
}

/// Where the result goes: standard output, or a file saved as the menu saves
/// one, which takes its target's place only once all of it is written.
class Destination {
 public:
  Destination(Host& host, const Options& options, Errors& errors)
      : host_(host), name_(options.output), errors_(errors) {}

  /// Opens the destination; false, with the reason said, when it cannot be.
  bool open();
  OutputStream& stream() { return file_ != nullptr ? *file_ : host_.console_output(); }
  /// After the result was written: true when all of it is where it belongs.
  /// What the new file could not keep of the old one's is said, as cp -p says it.
  bool finish(bool written);

 private:
  Host& host_;
  std::string name_;
  Errors& errors_;
  std::unique_ptr<SavedFile> file_;
};

/// Writes what `write` writes to the destination of `options`; the exit status.
template <typename Write>
int write_result(Host& host, const Options& options, Errors& errors, Write write) {
  Destination destination(host, options, errors);
  if (!destination.open()) return EXIT_FAILED;
  return destination.finish(write(destination.stream())) ? EXIT_OK : EXIT_FAILED;
}
