/*
 * Turns the argument list into one Options record, looking names up in the rows of option_table().
 * An answer such as --help is searched for first and ends the work. Otherwise the arguments are
 * read from left to right, each option's row running its setter on the shared options_, and the
 * combination is judged once all have been read. A setter is handed one option's value at a time,
 * so rules about options given together belong in that last step. Errors are not thrown: the first
 * is stored in the record and turns its action to ACTION_USAGE_ERROR, which stops the reading.
 */
#include "cli/options.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "cli/option_table.h"
#include "cli/texts.h"

namespace {

// The row a long option's name stands for, as getopt_long finds it: the row
// of that name, else the one row whose name it begins; nullptr when none
// does, or when several do, which `candidates` then lists ("'--sentences'
// '--sort'").
const OptionRow* find_long(std::string_view name, std::string* candidates) {
  // An empty name begins every row's name, so without this "--=x" would be called ambiguous and
  // list the whole table.
  if (name.empty()) return nullptr;
  const OptionRow* found = nullptr;
  int matches = 0;
  for (const OptionRow& row : option_table()) {
    const std::string_view long_name = row.long_name;
    // An exact name wins even after longer names have matched, so `candidates` may hold names
    // although a row is returned; it has a meaning only when the result is nullptr.
    if (long_name == name) return &row;
    if (long_name.substr(0, name.size()) != name) continue;
    found = &row;
    ++matches;
    if (!candidates->empty()) *candidates += ' ';
    candidates->append("'--").append(long_name).append("'");
  }
  return matches == 1 ? found : nullptr;
}

const OptionRow* find_short(char name) {
  for (const OptionRow& row : option_table()) {
    if (row.short_name == name) return &row;
  }
  return nullptr;
}

class Reader {
 public:
  explicit Reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  // The members gather state that is not cleared here, so a Reader is good for one call.
  Options start() {
    options_.action = first_answer();
    if (options_.action != ACTION_RUN) return options_;
    read();
    if (options_.action == ACTION_RUN) check_together();
    return options_;
  }

 private:
  // --help and --version are answered whatever else the line holds, so they
  // are looked for before anything is judged.
  OptionsAction first_answer() const {
    for (const std::string& argument : arguments_) {
      if (argument == "--") break;
      // An answer with a value joined on, as in "--help=x", is passed over and left to
      // long_option, which refuses a value for an option that takes none.
      if (argument.compare(0, 2, "--") != 0 || argument.find('=') != std::string::npos) continue;
      std::string candidates;
      const OptionRow* row = find_long(std::string_view(argument).substr(2), &candidates);
      if (row != nullptr && row->answer != ACTION_RUN) return row->answer;
    }
    return ACTION_RUN;
  }

  void read() {
    bool only_files = false;
    // fail changes the action, so the loop ends at the first error. next_ moves on before the
    // argument is handled, so that value_of finds the following one there and its value is not
    // read again as an option or a file.
    for (next_ = 0; next_ < arguments_.size() && options_.action == ACTION_RUN;) {
      const std::string& argument = arguments_[next_++];
      if (only_files || argument == "-" || argument.empty() || argument[0] != '-') {
        options_.files.push_back(argument);
      } else if (argument == "--") {
        only_files = true;
      } else if (argument.compare(0, 2, "--") == 0) {
        long_option(argument);
      } else {
        short_options(argument);
      }
    }
  }

  // `format` is a usage error of cli/texts.h, with a %s for `argument` and
  // another for `candidates` where it has two.
  void fail(const char* format, const std::string& argument = "", const std::string& candidates = "") {
    // The first error stands: a later call finds the action changed and leaves the record alone.
    // The format is kept as a pointer, so its text must outlive the Options.
    if (options_.action == ACTION_RUN) {
      options_.action = ACTION_USAGE_ERROR;
      options_.error = format;
      options_.error_argument = argument;
      options_.error_candidates = candidates;
    }
  }

  // The value of an option that takes one: after "=" (or the rest of a
  // short option's argument), else the next argument.
  bool value_of(const std::string& option, const std::string* attached, std::string* value) {
    // Null means that no value was joined on, while an empty string is a value: "--sort=" gives
    // "", but "--sort" takes the next argument, even one that begins with "-".
    if (attached != nullptr) {
      *value = *attached;
      return true;
    }
    if (next_ >= arguments_.size()) {
      fail(CLI_NEEDS_ARGUMENT, option);
      return false;
    }
    *value = arguments_[next_++];
    return true;
  }

  void apply(const OptionRow& row, const std::string& value) {
    if (const char* error = row.set(options_, value); error != nullptr) fail(error, value);
    if (row.needs_dictionary) dictionary_option_ = std::string("--") + row.long_name;
    // The row's full name is kept, not what was typed, so given("sort") also finds an option that
    // was shortened.
    given_.emplace_back(row.long_name);
  }

  bool given(std::string_view name) const {
    for (const std::string& option : given_) {
      if (option == name) return true;
    }
    return false;
  }

  void long_option(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    // In "--format=tsv" the "=" is at 8, so the name is the 6 characters from 2, "format", and the
    // value starts at 9.
    const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const std::string attached = equals == std::string::npos ? "" : argument.substr(equals + 1);
    std::string candidates;
    const OptionRow* row = find_long(name, &candidates);
    if (row == nullptr) {
      if (candidates.empty()) return fail(CLI_UNRECOGNIZED, argument);
      return fail(CLI_AMBIGUOUS, "--" + name, candidates);
    }
    const std::string full_name = std::string("--") + row->long_name;
    // Judged by the "=" and not by the text after it, so that "--words=" is refused too.
    if (!row->takes_value && equals != std::string::npos) return fail(CLI_ALLOWS_NO_ARGUMENT, full_name);
    std::string value;
    if (row->takes_value && !value_of(full_name, equals == std::string::npos ? nullptr : &attached, &value)) return;
    apply(*row, value);
  }

  void short_options(const std::string& argument) {
    // Letters are applied one by one until one takes a value: "-wj4" applies w, then j with "4".
    // When nothing follows that letter the next argument is its value, so a short option cannot be
    // given an empty value by joining it on.
    for (std::size_t i = 1; i < argument.size(); ++i) {
      const OptionRow* row = find_short(argument[i]);
      if (row == nullptr) return fail(CLI_INVALID_SHORT, std::string(1, argument[i]));
      std::string value;
      if (row->takes_value) {
        // -oFILE or -o FILE: the rest of the argument is the value.
        const std::string rest = argument.substr(i + 1);
        if (value_of(std::string("-") + argument[i], rest.empty() ? nullptr : &rest, &value)) apply(*row, value);
        return;
      }
      apply(*row, value);
    }
  }

  // Files and no analysis: their summary. The formats each analysis writes.
  bool sorts_by_range() const {
    // One order by range is enough, wherever it stands in the list.
    return std::find_if(options_.orders.begin(), options_.orders.end(), [](SortOrder order) {
             return order == RANGE_ASCENDING || order == RANGE_DESCENDING;
           }) != options_.orders.end();
  }

  void check_together() {
    // Copied before the default is filled in: with files alone this stays ANALYSIS_NONE while
    // options_.analysis becomes ANALYSIS_SUMMARY. The tests below depend on which of the two they
    // read.
    const Analysis analysis = options_.analysis;
    const DictionaryFormat format = options_.format;
    if (analysis == ANALYSIS_NONE && (options_.unicode || options_.letters) && options_.files.empty() &&
        options_.output.empty() && dictionary_option_.empty() && !options_.format_given &&
        options_.stop_words.empty()) {
      options_.action = ACTION_MENU;
    } else if (analysis == ANALYSIS_NONE) {
      options_.analysis = ANALYSIS_SUMMARY;
    }
    // A single chain reports one error, the first that applies, so moving a test changes which
    // message a line with several errors gets.
    if (analysis == ANALYSIS_HTML && options_.unicode) {
      fail(CLI_HTML_NO_UNICODE);
    } else if (analysis == ANALYSIS_HTML && !options_.orders.empty()) {
      fail(CLI_NEEDS_DICTIONARY_OR_CHARS, "--sort");
    } else if (options_.unicode && options_.letters) {
      fail(CLI_TWO_WORD_RULES);
    } else if (options_.digits && !options_.letters) {
      fail(CLI_NEEDS_LETTERS, "--digits");
    } else if (!dictionary_option_.empty() && analysis != ANALYSIS_DICTIONARY && analysis != ANALYSIS_CHARS &&
               analysis != ANALYSIS_HTML &&
               !(analysis == ANALYSIS_CONCORDANCE && dictionary_option_ == "--sort") &&
               !(analysis == ANALYSIS_KEYWORDS && dictionary_option_ != "--sort")) {
      fail(CLI_NEEDS_DICTIONARY_OR_CHARS, dictionary_option_);
    } else if ((options_.context_order != CONTEXT_IN_TEXT) != (analysis == ANALYSIS_CONCORDANCE && given("sort"))) {
      // left and right order a concordance, and only they do.
      fail(CLI_ORDER_HERE, analysis == ANALYSIS_CONCORDANCE ? "alpha" : "left");
    } else if (given("context") && analysis != ANALYSIS_CONCORDANCE) {
      fail(CLI_NEEDS_KWIC, "--context");
    } else if ((given("reference") || given("negative")) && analysis != ANALYSIS_KEYWORDS) {
      fail(CLI_NEEDS_KEYWORDS, given("reference") ? "--reference" : "--negative");
    } else if (analysis == ANALYSIS_KEYWORDS && options_.references.empty()) {
      fail(CLI_KEYWORDS_NEED_REFERENCE);
    } else if (!options_.stop_words.empty() && analysis != ANALYSIS_DICTIONARY) {
      fail(CLI_NEEDS_DICTIONARY, "--stop-words");
    } else if (options_.format_given && (analysis == ANALYSIS_COUNTS || analysis == ANALYSIS_HTML)) {
      fail(CLI_FORMAT_NEEDS_ANALYSIS, "--format");
    } else if (options_.format_given && (((analysis == ANALYSIS_CHARS || options_.ngrams != 0 ||
                                           analysis == ANALYSIS_KEYWORDS) && format == FORMAT_FILE) ||
                                         (analysis == ANALYSIS_CONCORDANCE && format != FORMAT_TSV &&
                                          format != FORMAT_JSON) ||
                                         (options_.analysis == ANALYSIS_SUMMARY && format != FORMAT_TSV &&
                                          format != FORMAT_JSON))) {
      // The summary is tested through options_.analysis, to cover the one chosen by default as
      // well as --summary: files alone with FORMAT_CSV end here.
      fail(CLI_INVALID_FORMAT_HERE, format_name(format));
    } else if (analysis != ANALYSIS_DICTIONARY &&
               (options_.range || options_.per_file || options_.min_range > 0 || sorts_by_range())) {
      // Names the first of the four that is set. --min-range needs no test, being what is left
      // when the other three are false.
      fail(CLI_NEEDS_DICTIONARY, options_.range      ? "--range"
                                 : options_.per_file ? "--per-file"
                                 : sorts_by_range()  ? "--sort"
                                                     : "--min-range");
    } else if (options_.files0_from_given && !options_.files.empty()) {
      fail(CLI_FILES_AND_FILES0_FROM);
    } else if (options_.per_file && options_.merge) {
      fail(CLI_PER_FILE_AND_MERGE);
    } else if (analysis == ANALYSIS_DICTIONARY && format == FORMAT_FILE) {
      // The menu's dictionary file has no column for the ranges, and names one text.
      if (options_.range) fail(CLI_NEEDS_EXPORT_FORMAT, "--range");
      else if (options_.per_file) fail(CLI_NEEDS_EXPORT_FORMAT, "--per-file");
      else if (sorts_by_range()) fail(CLI_NEEDS_EXPORT_FORMAT, "--sort");
    }
  }

  // A reference, so the arguments must outlive the Reader; parse_options uses it up within one
  // expression.
  const std::vector<std::string>& arguments_;
  // The next argument to read, moved on by both read() and value_of().
  std::size_t next_ = 0;
  Options options_;
  std::string dictionary_option_;  // the last option that only -d takes
  std::vector<std::string> given_;  // the long names of the options given
};

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) { return Reader(arguments).start(); }
