#include "cli/command_line.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "cli/corpus_inputs.h"
#include "cli/dictionary_run.h"
#include "cli/html_run.h"
#include "cli/reader_analyses.h"
#include "cli/run_parts.h"
#include "cli/sequence_analyses.h"
#include "cli/texts.h"
#include "dictionary/sort.h"
#include "formats/byte_table.h"
#include "formats/character_report.h"
#include "formats/count_lines.h"
#include "formats/dictionary_file.h"
#include "formats/escaping.h"
#include "formats/export_formats.h"
#include "formats/texts.h"
#include "host/processors.h"
#include "io/saved_file.h"
#include "io/text_source.h"
#include "language/language.h"
#include "letters/reader_words.h"
#include "io/text_block.h"
#include "segmentation/as_a_reader.h"
#include "segmentation/unicode_words.h"
#include "text_stats/char_report.h"
#include "text_stats/counts.h"

namespace {

// As GNU programs say it: the version, the copyright and the licence. Not
// translated, like the program's results.
constexpr std::string_view VERSION =
    "textan " TEXTAN_VERSION "\n"
    "Copyright (C) 2026-2027 The textan authors\n"
    "License: MIT (Expat) <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The output file is never one of the inputs: writing it would replace the
// text being read.
bool output_is_an_input(Host& host, const Options& options, Errors& errors) {
  if (options.output.empty()) return false;
  for (const std::string& file : options.files) {
    const bool same = is_standard_input(file) ? host.is_console_input_file(options.output.c_str())
                                              : host.same_file(options.output.c_str(), file.c_str());
    if (same) {
      errors.say(options.output, translated(CLI_OUTPUT_IS_INPUT));
      return true;
    }
  }
  return false;
}

// The counts of --letters, over the text read whole; false after a read
// error.
bool letters_counts(TextSource& source, const Options& options, TextCounts* counts) {
  TextBlock whole;
  if (!whole.append(source)) return false;
  const ReaderCounts reader = count_reader_words(whole.data(), whole.size(),
                                                 {letter_encoding_of(whole.data(), whole.size(), whole.marks()), options.digits});
  counts->words = options.words ? reader.words : 0;
  counts->sentences = options.sentences ? reader.sentences : 0;
  return true;
}

// -w and -s: a line per file, as wc prints them, and a total for several.
// A file that cannot be read is said so, and the others are counted.
int run_counts(Host& host, const Options& options, Errors& errors, bool all_found) {
  std::vector<CountLine> lines;
  TextCounts total;
  bool all_read = all_found;
  const std::vector<std::string>& inputs = options.files;
  for (const std::string& file : inputs) {
    std::unique_ptr<TextSource> source = open_input(host, file, errors);
    if (source == nullptr) {
      all_read = false;
      continue;
    }
    TextCounts counts;
    if (options.unicode) {
      const ReaderStatus status = count_as_a_reader(*source, options.words, options.sentences, &counts, jobs_of(options));
      if (status != READER_READ_ERROR) check_reader(status);
    } else if (options.letters) {
      if (!letters_counts(*source, options, &counts)) {
        errors.say(file, translated(CLI_READ_ERROR));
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
      errors.say(file, translated(CLI_READ_ERROR));
      all_read = false;
      continue;
    }
    total.words += counts.words;
    total.sentences += counts.sentences;
    lines.push_back({counts, is_standard_input(file) ? "" : file});
  }
  if (inputs.size() > 1) lines.push_back({total, "total"});

  // A file that could not be read leaves the output file as it was: the
  // counts of the others go to standard output.
  Options destined = options;
  if (!all_read) destined.output.clear();
  Destination destination(host, destined, errors);
  if (!destination.open()) return EXIT_FAILED;
  if (!destination.finish(write_count_lines(lines, options.words, options.sentences, destination.stream()))) {
    return EXIT_FAILED;
  }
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
      errors.say(file, translated(CLI_READ_ERROR));
      return EXIT_FAILED;
    }
    for (std::size_t b = 0; b < total.size(); ++b) total[b] += counts[b];
  }
  return write_result(host, options, errors, [&](OutputStream& out) {
    if (!options.format_given) return write_report(total, out);
    switch (options.format) {
      case FORMAT_TSV: return write_bytes_tsv(total, out);
      case FORMAT_CSV: return write_bytes_csv(total, out);
      case FORMAT_JSON: return write_bytes_json(total, out);
      case FORMAT_FILE: break;
    }
    return write_report(total, out);
  });
}

// The usage error in the user's language, its arguments put in their places,
// their control bytes escaped so that they cannot drive the terminal.
std::string usage_error(const Options& options) {
  std::string error = translated(options.error);
  std::size_t at = 0;
  for (const std::string* argument : {&options.error_argument, &options.error_candidates}) {
    at = error.find("%s", at);
    if (at == std::string::npos) break;
    const std::string shown = has_control_byte(*argument) ? c_escaped(*argument) : *argument;
    error.replace(at, 2, shown);
    at += shown.size();
  }
  return error + translated(CLI_TRY_HELP);
}

int show(Host& host, std::string_view text) {
  return host.console_output().write(text.data(), text.size()) ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

int run_command_line(Host& host, const Options& given) {
  Errors errors(host);
  switch (given.action) {
    case ACTION_HELP: return show(host, translated(CLI_USAGE));
    case ACTION_VERSION: return show(host, VERSION);
    case ACTION_USAGE_ERROR:
      errors.say("", usage_error(given));
      return EXIT_USAGE;
    case ACTION_RUN:
    case ACTION_MENU: break;
  }
  if (given.unicode && !unicode_available()) {
    errors.say("", translated(CLI_NO_ICU));
    return EXIT_USAGE;
  }
  if (given.action == ACTION_MENU) return EXIT_USAGE;  // the menu is main's to start
  try {
    Options options = given;
    if (options.files.empty() && !options.files0_from_given) options.files.push_back("-");
    // Every analysis reads the same list: the directories walked and the
    // names of --files0-from read once, here, so that none of them can be
    // the output either.
    bool all_found = true;
    options.files = list_inputs(host, options, errors, &all_found);
    options.files0_from_given = false;
    if (output_is_an_input(host, options, errors)) return EXIT_FAILED;
    // The counts, the summary and the dictionary go on without what was
    // left out; the others need every file.
    switch (options.analysis) {
      case ANALYSIS_COUNTS: return run_counts(host, options, errors, all_found);
      case ANALYSIS_SUMMARY: return run_summary(host, options, errors, all_found);
      case ANALYSIS_REPORT: return all_found ? run_report(host, options, errors) : EXIT_FAILED;
      case ANALYSIS_CHARS: return all_found ? run_chars(host, options, errors) : EXIT_FAILED;
      case ANALYSIS_CONCORDANCE: return all_found ? run_concordance(host, options, errors) : EXIT_FAILED;
      case ANALYSIS_KEYWORDS: return all_found ? run_keywords(host, options, errors) : EXIT_FAILED;
      case ANALYSIS_HTML: return all_found ? run_html(host, options, errors) : EXIT_FAILED;
      default: return run_dictionary(host, options, errors, all_found);
    }
  } catch (const std::bad_alloc&) {
    errors.say("", translated(CLI_NO_MEMORY));
    return EXIT_FAILED;
  }  catch (const IcuFailed&) {
    errors.say("", translated(CLI_ICU_FAILED));
    return EXIT_FAILED;
  }
}
