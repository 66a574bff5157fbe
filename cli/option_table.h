// The command line's options, one row each: the parser reads them from this
// table, and the tests hold --help and the manual page against it. Adding an
// option is adding its row, with the function that sets what it stands for.
#pragma once

#include <span>
#include <string>

#include "cli/options.h"

/// Sets what an option stands for in `options`, given its value (empty for
/// an option that takes none); returns nullptr, or the usage error it meets
/// (a text of cli/texts.h, with a %s for the value).
using OptionSetter = const char* (*)(Options& options, const std::string& value);

struct OptionRow {
  const char* long_name;  // without its "--"; any unambiguous prefix stands for it
  char short_name;        // 0 for an option with a long name alone
  bool takes_value;
  bool needs_dictionary;  // an option that only -d and --chars take
  OptionsAction answer;   // ACTION_HELP, ACTION_VERSION: answered whatever else is given
  OptionSetter set;       // nullptr for an answer
};

/// Every option, in the order --help lists them.
std::span<const OptionRow> option_table();

/// The name --format takes for `format` ("tsv").
const char* format_name(DictionaryFormat format);
