// The command line's options, read into a plain record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"

/// What a run computes: one kind a run.
enum Analysis {
  ANALYSIS_NONE = 0,
  ANALYSIS_COUNTS = 1,      // -w, -s
  ANALYSIS_REPORT = 2,      // -r
  ANALYSIS_DICTIONARY = 3,  // -d
  ANALYSIS_CHARS = 4,       // --chars
  ANALYSIS_SUMMARY = 5,     // --summary, or files and no analysis
  ANALYSIS_HTML = 6,        // --html
};

enum DictionaryFormat {
  FORMAT_FILE = 0,  // the bytes of the menu's dictionary file
  FORMAT_TSV = 1,
  FORMAT_CSV = 2,
  FORMAT_JSON = 3,
};

/// What to do besides an analysis.
enum OptionsAction {
  ACTION_RUN = 0,
  ACTION_HELP = 1,
  ACTION_VERSION = 2,
  ACTION_USAGE_ERROR = 3,  // `error` and `error_argument` say what is wrong
  ACTION_MENU = 4,         // --unicode or --letters alone: the menu, reading words as a reader sees them
};

/// Whether a long run shows how far it has got.
enum ProgressShown {
  PROGRESS_AT_A_TERMINAL = 0,  // when standard error is a terminal
  PROGRESS_ALWAYS = 1,         // --progress
  PROGRESS_NEVER = 2,          // --no-progress
};

/// The most threads -j takes.
inline constexpr unsigned MOST_JOBS = 256;

struct Options {
  OptionsAction action = ACTION_RUN;
  const char* error = "";  // English, with a %s for error_argument and one for error_candidates where it has two
  std::string error_argument;
  std::string error_candidates;  // the options an ambiguous abbreviation may stand for
  Analysis analysis = ANALYSIS_NONE;
  bool words = false;
  bool sentences = false;
  bool unicode = false;  // words and sentences as a reader sees them
  std::vector<SortOrder> orders;  // in the order given
  std::int64_t min_count = 0;
  std::int64_t min_range = 0;     // --min-range: the texts a word occurs in, at least
  bool range = false;             // --range: the dictionary says in how many texts each word occurs
  bool per_file = false;          // --per-file: each text's own dictionary
  bool merge = false;             // --merge: the FILEs are dictionaries to add up
  bool files0_from_given = false;
  std::string files0_from;        // --files0-from: the file of NUL-terminated names; "-" standard input
  ProgressShown progress = PROGRESS_AT_A_TERMINAL;
  std::uint64_t top = UINT64_MAX;
  DictionaryFormat format = FORMAT_TSV;  // -d's; the others' when format_given
  bool format_given = false;
  // The reader's word rule, and the words left out of a dictionary.
  bool letters = false;
  bool digits = false;                  // with letters: 0-9 are letters too
  std::vector<std::string> stop_words;  // each a file, or "bg" or "en"
  std::string output;              // empty: standard output
  unsigned jobs = 0;               // the build's threads, at most MOST_JOBS; 0: one a processor
  std::vector<std::string> files;  // "-" is standard input; none at all is too
};

/// Reads the arguments after the program's name, by the rows of
/// cli/option_table.h. The first --help or --version wins over everything
/// else; a long option may be shortened to any prefix that names it alone;
/// an argument after "--" is a file.
Options parse_options(const std::vector<std::string>& arguments);
