/*
 * Turns command line options into settings: a constant table ties an option's long name and short
 * letter to its flags, its answer and a setter that writes into Options. A setter returns nullptr
 * when it accepts the option and a CLI_ message when it refuses it. Those that choose an analysis
 * go through ask_for, which notices a second, different one. Names and numbers are checked by
 * look_up and read_count before they are stored.
 */
#include "cli/option_table.h"

#include <cstdint>
#include <string_view>

#include "cli/texts.h"

namespace {

// The value is an int so that one look_up serves the tables of different enums; the setters cast
// it back to their own.
struct Named {
  std::string_view name;
  int value;
};

constexpr Named ORDERS[] = {
    {"alpha", ALPHA_ASCENDING},
    {"alpha-desc", ALPHA_DESCENDING},
    {"count", COUNT_ASCENDING},
    {"count-desc", COUNT_DESCENDING},
    {"range", RANGE_ASCENDING},
    {"range-desc", RANGE_DESCENDING},
};

// Read both ways: set_format goes from name to value, format_name from value to name.
constexpr Named FORMATS[] = {
    {"file", FORMAT_FILE},
    {"tsv", FORMAT_TSV},
    {"csv", FORMAT_CSV},
    {"json", FORMAT_JSON},
};

// Matches the whole name, case included. `*value` is written only on a match.
template <std::size_t N>
bool look_up(const Named (&table)[N], std::string_view name, int* value) {
  for (const Named& entry : table) {
    if (entry.name == name) {
      *value = entry.value;
      return true;
    }
  }
  return false;
}

// A whole number, 0 or more, in decimal digits alone, of any length: one
// beyond 2^64 - 1 is larger than any count, and is read as that.
bool read_count(std::string_view text, std::uint64_t* number) {
  // Without this an empty value would skip the loop and be read as 0.
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    // Refuses signs and spaces too, as in "-5" or " 5". `*number` is untouched then, which set_top
    // relies on.
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, as unsigned overflow would wrap unnoticed. 1844674407370955161
    // followed by 5 gives exactly UINT64_MAX; followed by 6 it exceeds the bound, now
    // 1844674407370955160, and is capped. A capped value stays capped, but the loop goes on, so a
    // later letter is still refused.
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
  }
  *number = value;
  return true;
}

const char* ask_for(Options& options, Analysis analysis) {
  // Worked out before the assignment below overwrites the earlier choice. Asking twice for the
  // same analysis is accepted, so -w goes with -s and -d with --merge, while -w with -d gets the
  // message.
  const bool other = options.analysis != ANALYSIS_NONE && options.analysis != analysis;
  options.analysis = analysis;
  return other ? CLI_ONLY_ONE_ANALYSIS : nullptr;
}

const char* set_words(Options& options, const std::string&) {
  options.words = true;
  return ask_for(options, ANALYSIS_COUNTS);
}

const char* set_sentences(Options& options, const std::string&) {
  options.sentences = true;
  return ask_for(options, ANALYSIS_COUNTS);
}

const char* set_report(Options& options, const std::string&) { return ask_for(options, ANALYSIS_REPORT); }

const char* set_dictionary(Options& options, const std::string&) { return ask_for(options, ANALYSIS_DICTIONARY); }

const char* set_sort(Options& options, const std::string& value) {
  int order = 0;
  if (!look_up(ORDERS, value, &order)) return CLI_INVALID_ORDER;
  // Repeated --sort options add up, in the order given.
  options.orders.push_back(static_cast<SortOrder>(order));
  return nullptr;
}

const char* set_min_count(Options& options, const std::string& value) {
  std::uint64_t number = 0;
  if (!read_count(value, &number)) return CLI_INVALID_MIN_COUNT;
  // The field is signed: a larger number would turn negative in the cast, and a negative minimum
  // would hold nothing back.
  options.min_count = number > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(number);
  return nullptr;
}

const char* set_min_range(Options& options, const std::string& value) {
  std::uint64_t number = 0;
  if (!read_count(value, &number)) return CLI_INVALID_MIN_RANGE;
  options.min_range = number > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(number);
  return nullptr;
}

const char* set_range(Options& options, const std::string&) {
  options.range = true;
  return nullptr;
}

const char* set_per_file(Options& options, const std::string&) {
  options.per_file = true;
  return nullptr;
}

// The flag is what tells a merge from a plain -d, since both ask for the same analysis.
const char* set_merge(Options& options, const std::string&) {
  options.merge = true;
  return ask_for(options, ANALYSIS_DICTIONARY);
}

const char* set_files0_from(Options& options, const std::string& value) {
  if (value.empty()) return CLI_EMPTY_FILES0_FROM;
  options.files0_from = value;
  options.files0_from_given = true;
  return nullptr;
}

// Shares its field with --no-progress, so the later of the two wins.
const char* set_progress(Options& options, const std::string&) {
  options.progress = PROGRESS_ALWAYS;
  return nullptr;
}

const char* set_no_progress(Options& options, const std::string&) {
  options.progress = PROGRESS_NEVER;
  return nullptr;
}

const char* set_top(Options& options, const std::string& value) {
  if (!read_count(value, &options.top)) return CLI_INVALID_TOP;
  return nullptr;
}

const char* set_format(Options& options, const std::string& value) {
  int format = 0;
  if (!look_up(FORMATS, value, &format)) return CLI_INVALID_FORMAT;
  options.format = static_cast<DictionaryFormat>(format);
  // Lets a format that was asked for be told from the default, even when both are the same.
  options.format_given = true;
  return nullptr;
}

const char* set_output(Options& options, const std::string& value) {
  if (value.empty()) return CLI_EMPTY_OUTPUT;
  options.output = value;
  return nullptr;
}

// Any number of threads, in decimal digits; past MOST_JOBS, that many.
const char* set_jobs(Options& options, const std::string& value) {
  std::uint64_t number = 0;
  if (!read_count(value, &number)) return CLI_INVALID_JOBS;
  // Compared before narrowing: with a 32-bit unsigned, 4294967297 would otherwise become 1. A 0 is
  // stored as 0.
  options.jobs = number > MOST_JOBS ? MOST_JOBS : static_cast<unsigned>(number);
  return nullptr;
}

const char* set_unicode(Options& options, const std::string&) {
  options.unicode = true;
  return nullptr;
}

const char* set_letters(Options& options, const std::string&) {
  options.letters = true;
  return nullptr;
}

const char* set_digits(Options& options, const std::string&) {
  options.digits = true;
  return nullptr;
}

const char* set_chars(Options& options, const std::string&) { return ask_for(options, ANALYSIS_CHARS); }

const char* set_summary(Options& options, const std::string&) { return ask_for(options, ANALYSIS_SUMMARY); }

// The report reads the words by the reader's rule.
const char* set_html(Options& options, const std::string&) {
  options.letters = true;
  return ask_for(options, ANALYSIS_HTML);
}

const char* set_stop_words(Options& options, const std::string& value) {
  if (value.empty()) return CLI_EMPTY_STOP_WORDS;
  // Each --stop-words adds its value to those before it.
  options.stop_words.push_back(value);
  return nullptr;
}

// Names for `true` in the table's two bool columns. Both are plain bools, so the compiler won't
// notice them swapped.
constexpr bool VALUE = true;
constexpr bool DICTIONARY = true;

// A short letter of 0 means there is none. The rows for help and version have no setter, so the
// answer must be looked at before the setter is called. --merge is not marked as needing -d
// because it asks for the dictionary itself.
constexpr OptionRow OPTIONS[] = {
    // long name     short takes value  only with -d  answer       sets
    {"words",        'w', false, false,      ACTION_RUN,     set_words},
    {"sentences",    's', false, false,      ACTION_RUN,     set_sentences},
    {"report",       'r', false, false,      ACTION_RUN,     set_report},
    {"dictionary",   'd', false, false,      ACTION_RUN,     set_dictionary},
    {"chars",        0,   false, false,      ACTION_RUN,     set_chars},
    {"summary",      0,   false, false,      ACTION_RUN,     set_summary},
    {"html",         0,   false, false,      ACTION_RUN,     set_html},
    {"sort",         0,   VALUE, DICTIONARY, ACTION_RUN,     set_sort},
    {"min-count",    0,   VALUE, DICTIONARY, ACTION_RUN,     set_min_count},
    {"top",          0,   VALUE, DICTIONARY, ACTION_RUN,     set_top},
    {"stop-words",   0,   VALUE, false,      ACTION_RUN,     set_stop_words},
    {"format",       0,   VALUE, false,      ACTION_RUN,     set_format},
    {"range",        0,   false, DICTIONARY, ACTION_RUN,     set_range},
    {"min-range",    0,   VALUE, DICTIONARY, ACTION_RUN,     set_min_range},
    {"per-file",     0,   false, DICTIONARY, ACTION_RUN,     set_per_file},
    {"merge",        0,   false, false,      ACTION_RUN,     set_merge},
    {"files0-from",  0,   VALUE, false,      ACTION_RUN,     set_files0_from},
    {"output",       'o', VALUE, false,      ACTION_RUN,     set_output},
    {"jobs",         'j', VALUE, false,      ACTION_RUN,     set_jobs},
    {"progress",     0,   false, false,      ACTION_RUN,     set_progress},
    {"no-progress",  0,   false, false,      ACTION_RUN,     set_no_progress},
    {"unicode",      0,   false, false,      ACTION_RUN,     set_unicode},
    {"letters",      0,   false, false,      ACTION_RUN,     set_letters},
    {"digits",       0,   false, false,      ACTION_RUN,     set_digits},
    {"help",         0,   false, false,      ACTION_HELP,    nullptr},
    {"version",      0,   false, false,      ACTION_VERSION, nullptr},
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run.
std::span<const OptionRow> option_table() { return OPTIONS; }

const char* format_name(DictionaryFormat format) {
  for (const Named& entry : FORMATS) {
    // data() serves as a C string only because the names in FORMATS are string literals, which end
    // in a null character.
    if (entry.value == format) return entry.name.data();
  }
  // Reached by a value that has no row in FORMATS; the caller still gets a string, not a null
  // pointer.
  return "";
}
