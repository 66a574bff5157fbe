#include "cli/command_line.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "dictionary/dictionary_file.h"
#include "dictionary/export_formats.h"
#include "dictionary/sort.h"
#include "dictionary/texts.h"
#include "host/processors.h"
#include "io/saved_file.h"
#include "io/text_source.h"
#include "io/writer.h"
#include "language/language.h"
#include "segmentation/unicode_words.h"
#include "segmentation/whole_text.h"
#include "text_stats/char_report.h"
#include "text_stats/counts.h"

namespace {

constexpr std::string_view USAGE = N_(
    "Usage: textan [OPTION]... [FILE]...\n"
    "  or:  textan [--unicode]\n"
    "\n"
    "textan analyses a plain text: how often each byte value occurs, how many\n"
    "words and sentences it has, and a dictionary of its words with their\n"
    "counts. Started without arguments, it shows a numbered menu in Bulgarian,\n"
    "written in Latin letters, and reads the replies, the file names and the\n"
    "texts from standard input. With options, it runs the analysis they ask\n"
    "for on each FILE, prints the result and exits. With no FILE, or when FILE\n"
    "is -, it reads standard input.\n"
    "\n"
    "One analysis a run:\n"
    "  -w, --words            print the word count of each FILE\n"
    "  -s, --sentences        print the sentence count of each FILE\n"
    "  -r, --report           print the character report of the text\n"
    "  -d, --dictionary       print the dictionary of the text's words\n"
    "\n"
    "The dictionary's options:\n"
    "      --sort=ORDER       sort by ORDER: alpha, alpha-desc, count or\n"
    "                         count-desc; repeated, the sorts apply in turn\n"
    "      --min-count=N      only the words that occur at least N times\n"
    "      --top=N            then only the first N words\n"
    "      --format=FORMAT    file (the menu's dictionary file), tsv, csv or json\n"
    "\n"
    "  -o, --output=FILE      write the result to FILE instead of standard output\n"
    "  -j, --jobs=N           build the dictionary on N threads (1; 0: one a\n"
    "                         processor, at most 32); the same result for any N\n"
    "      --unicode          words and sentences as a reader sees them, by the\n"
    "                         Unicode rules; alone, the menu reads them so too\n"
    "                         (not in the Windows build, which has no ICU)\n"
    "      --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 if everything asked for was written, 1 if a file could not\n"
    "be read or written, 2 for a mistake on the command line.\n"
    "\n"
    "The manual: man textan (in the source tree: man ./textan.1).\n");

constexpr std::string_view VERSION = "textan " TEXTAN_VERSION "\n";

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// What the command line says on standard error, in the words of GNU tools.
class Errors {
 public:
  explicit Errors(Host& host) : out_(host.error_output()) {}

  void say(std::string_view about, std::string_view what) {
    std::string line = "textan: ";
    if (!about.empty()) line.append(about).append(": ");
    line.append(what).append("\n");
    out_.write(line.data(), line.size());
  }

 private:
  OutputStream& out_;
};

bool is_standard_input(const std::string& file) { return file == "-"; }

// Opens one input: a file by its path, read in text mode, or standard input,
// read as a keyboard text through a pipe.
std::unique_ptr<TextSource> open_input(Host& host, const std::string& file, Errors& errors) {
  if (is_standard_input(file)) return std::make_unique<TextSource>(host.console_input(), TEXT_CONSOLE);
  std::unique_ptr<InputStream> stream = host.open_file(file.c_str());
  if (stream == nullptr) {
    std::string reason = host.open_failure();
    errors.say(file, reason.empty() ? translated(N_("cannot open the file")) : reason);
    return nullptr;
  }
  return std::make_unique<TextSource>(std::move(stream));
}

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
    if (file_ == nullptr) errors_.say(name_, translated(N_("cannot write the file")));
    return file_ != nullptr;
  }
  OutputStream& stream() { return file_ != nullptr ? *file_ : host_.console_output(); }
  /// After the result was written: true when all of it is where it belongs.
  bool finish(bool written) {
    if (file_ != nullptr) written = written && file_->close();
    if (!written) errors_.say(name_, translated(N_("write error")));
    return written;
  }

 private:
  Host& host_;
  std::string name_;
  Errors& errors_;
  std::unique_ptr<OutputStream> file_;
};

// The output file is never one of the inputs: writing it would replace the
// text being read.
bool output_is_an_input(Host& host, const Options& options, Errors& errors) {
  if (options.output.empty()) return false;
  for (const std::string& file : options.files) {
    if (!is_standard_input(file) && host.same_file(options.output.c_str(), file.c_str())) {
      errors.say(options.output, translated(N_("is one of the input files")));
      return true;
    }
  }
  return false;
}

std::size_t digits(std::uint64_t number) {
  std::size_t count = 1;
  while (number >= 10) {
    number /= 10;
    ++count;
  }
  return count;
}

// Throws std::bad_alloc when memory runs out, as every failure of the
// analyses of --unicode but a failed read is.
void check_unicode(UnicodeStatus status) {
  if (status != UNICODE_DONE) throw std::bad_alloc();
}

// The counts of --unicode, over the text read whole; false after a read error.
bool unicode_counts(TextSource& source, const Options& options, TextCounts* counts) {
  WholeText text;
  if (!read_whole_text(source, text)) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.bytes.data());
  const std::size_t size = text.bytes.size();
  const UnicodeEncoding encoding = encoding_of(text);
  if (options.words) check_unicode(unicode_count_words(bytes, size, encoding, &counts->words));
  if (options.sentences) check_unicode(unicode_count_sentences(bytes, size, encoding, &counts->sentences));
  return true;
}

// The dictionary of --unicode, of all the files read whole as one text;
// false, said so, when one cannot be read.
bool build_unicode_dictionary(Host& host, const Options& options, Errors& errors, Dictionary& dictionary) {
  WholeText text;
  for (const std::string& file : options.files) {
    std::unique_ptr<TextSource> source = open_input(host, file, errors);
    if (source == nullptr) return false;
    if (!read_whole_text(*source, text)) {
      errors.say(file, translated(N_("read error")));
      return false;
    }
  }
  check_unicode(unicode_build_dictionary(reinterpret_cast<const unsigned char*>(text.bytes.data()),
                                         text.bytes.size(), encoding_of(text), dictionary));
  return true;
}

// -w and -s: a line per file, as wc prints them, and a total for several.
// A file that cannot be read is said so, and the others are counted.
int run_counts(Host& host, const Options& options, Errors& errors) {
  struct Line {
    TextCounts counts;
    std::string name;
  };
  std::vector<Line> lines;
  TextCounts total;
  bool all_read = true;
  for (const std::string& file : options.files) {
    std::unique_ptr<TextSource> source = open_input(host, file, errors);
    if (source == nullptr) {
      all_read = false;
      continue;
    }
    TextCounts counts;
    if (options.unicode) {
      if (!unicode_counts(*source, options, &counts)) {
        errors.say(file, translated(N_("read error")));
        all_read = false;
        continue;
      }
    } else if (options.words && options.sentences) {
      counts = count_words_and_sentences(*source);
    } else if (options.words) {
      counts.words = count_words(*source);
    } else {
      counts.sentences = count_sentences(*source);
    }
    if (source->failed()) {
      errors.say(file, translated(N_("read error")));
      all_read = false;
      continue;
    }
    total.words += counts.words;
    total.sentences += counts.sentences;
    lines.push_back({counts, is_standard_input(file) ? "" : file});
  }
  if (options.files.size() > 1) lines.push_back({total, "total"});

  std::size_t width = 1;
  for (const Line& line : lines) {
    if (options.words) width = std::max(width, digits(line.counts.words));
    if (options.sentences) width = std::max(width, digits(line.counts.sentences));
  }
  Destination destination(host, options, errors);
  if (!destination.open()) return EXIT_FAILED;
  BufferedWriter out(destination.stream(), LINE_ENDS_AS_IS);
  for (const Line& line : lines) {
    std::string text;
    auto put = [&](std::uint64_t number) {
      std::string digits_of = std::to_string(number);
      if (!text.empty()) text += ' ';
      text.append(width - digits_of.size(), ' ').append(digits_of);
    };
    if (options.words) put(line.counts.words);
    if (options.sentences) put(line.counts.sentences);
    if (!line.name.empty()) text.append(" ").append(line.name);
    text += '\n';
    out.write(text);
  }
  if (!destination.finish(out.flush())) return EXIT_FAILED;
  return all_read ? EXIT_OK : EXIT_FAILED;
}

// -r: the character report of all the files together, or nothing.
int run_report(Host& host, const Options& options, Errors& errors) {
  ByteCounts total{};
  for (const std::string& file : options.files) {
    std::unique_ptr<TextSource> source = open_input(host, file, errors);
    if (source == nullptr) return EXIT_FAILED;
    ByteCounts counts = count_bytes(*source);
    if (source->failed()) {
      errors.say(file, translated(N_("read error")));
      return EXIT_FAILED;
    }
    for (std::size_t b = 0; b < total.size(); ++b) total[b] += counts[b];
  }
  Destination destination(host, options, errors);
  if (!destination.open()) return EXIT_FAILED;
  return destination.finish(write_report(total, destination.stream())) ? EXIT_OK : EXIT_FAILED;
}

// The files of one dictionary, opened one at a time as the build asks; the
// first that does not open, said so, ends the list.
class InputFiles : public TextSequence {
 public:
  InputFiles(Host& host, const std::vector<std::string>& files, Errors& errors)
      : host_(host), files_(files), errors_(errors) {}

  TextSource* next() override {
    current_.reset();
    if (open_failed_ || next_ == files_.size()) return nullptr;
    current_ = open_input(host_, files_[next_++], errors_);
    open_failed_ = current_ == nullptr;
    return current_.get();
  }
  bool open_failed() const { return open_failed_; }
  /// The file read last.
  const std::string& current_file() const { return files_[next_ - 1]; }

 private:
  Host& host_;
  const std::vector<std::string>& files_;
  Errors& errors_;
  std::size_t next_ = 0;
  std::unique_ptr<TextSource> current_;
  bool open_failed_ = false;
};

bool write_dictionary(const Dictionary& dictionary, const Options& options, SortOrder last_order, OutputStream& out) {
  switch (options.format) {
    case FORMAT_TSV: return write_tsv(dictionary, out);
    case FORMAT_CSV: return write_csv(dictionary, out);
    case FORMAT_JSON: return write_json(dictionary, out);
    case FORMAT_FILE: break;
  }
  // The header names the files as given, or the keyboard for standard input.
  std::string source;
  for (const std::string& file : options.files) {
    if (!source.empty()) source += ' ';
    source += is_standard_input(file) ? FILE_KEYBOARD_LABEL : file;
  }
  return write_dictionary_file(dictionary, last_order, source.c_str(), out);
}

// -d: the dictionary of all the files together, as one text, or nothing.
int run_dictionary(Host& host, const Options& options, Errors& errors) {
  Dictionary dictionary;
  if (options.unicode) {
    if (!build_unicode_dictionary(host, options, errors, dictionary)) return EXIT_FAILED;
  } else {
    InputFiles inputs(host, options.files, errors);
    const unsigned jobs = options.jobs != 0 ? options.jobs : jobs_for_the_processors();
    const BuildStatus status = build_dictionary(inputs, dictionary, nullptr, jobs);
    if (status == BUILD_READ_ERROR) {
      errors.say(inputs.current_file(), translated(N_("read error")));
      return EXIT_FAILED;
    }
    if (inputs.open_failed()) return EXIT_FAILED;
    // Every other failure of a build is memory that ran out.
    if (status != BUILD_DONE) throw std::bad_alloc();
  }
  SortOrder last_order = UNSORTED;
  for (SortOrder order : options.orders) {
    sort_dictionary(dictionary, order);
    last_order = order;
  }
  const std::size_t top = options.top > dictionary.size ? dictionary.size : static_cast<std::size_t>(options.top);
  keep_entries(dictionary, options.min_count, top);
  Destination destination(host, options, errors);
  if (!destination.open()) return EXIT_FAILED;
  return destination.finish(write_dictionary(dictionary, options, last_order, destination.stream())) ? EXIT_OK
                                                                                                      : EXIT_FAILED;
}

// The usage error in the user's language, its argument put in its place.
std::string usage_error(const Options& options) {
  std::string error = translated(options.error);
  if (std::size_t at = error.find("%s"); at != std::string::npos) error.replace(at, 2, options.error_argument);
  return error + translated(N_("; try 'textan --help'"));
}

int show(Host& host, std::string_view text) {
  return host.console_output().write(text.data(), text.size()) ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

int run_command_line(Host& host, const Options& given) {
  Errors errors(host);
  switch (given.action) {
    case ACTION_HELP: return show(host, translated(USAGE));
    case ACTION_VERSION: return show(host, VERSION);
    case ACTION_USAGE_ERROR:
      errors.say("", usage_error(given));
      return EXIT_USAGE;
    case ACTION_RUN:
    case ACTION_MENU: break;
  }
  if (given.unicode && !unicode_available()) {
    errors.say("", translated(N_("--unicode needs ICU, which this build does not have")));
    return EXIT_USAGE;
  }
  if (given.action == ACTION_MENU) return EXIT_USAGE;  // the menu is main's to start
  try {
    Options options = given;
    if (options.files.empty()) options.files.push_back("-");
    if (output_is_an_input(host, options, errors)) return EXIT_FAILED;
    switch (options.analysis) {
      case ANALYSIS_COUNTS: return run_counts(host, options, errors);
      case ANALYSIS_REPORT: return run_report(host, options, errors);
      default: return run_dictionary(host, options, errors);
    }
  } catch (const std::bad_alloc&) {
    errors.say("", translated(N_("memory exhausted")));
    return EXIT_FAILED;
  }
}
