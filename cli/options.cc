#include "cli/options.h"

#include <cstddef>
#include <string_view>

#include "language/language.h"

namespace {

struct Named {
  std::string_view name;
  int value;
};

constexpr Named ORDERS[] = {
    {"alpha", ALPHA_ASCENDING},
    {"alpha-desc", ALPHA_DESCENDING},
    {"count", COUNT_ASCENDING},
    {"count-desc", COUNT_DESCENDING},
};

constexpr Named FORMATS[] = {
    {"file", FORMAT_FILE},
    {"tsv", FORMAT_TSV},
    {"csv", FORMAT_CSV},
    {"json", FORMAT_JSON},
};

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

// A whole number, 0 or more, in decimal digits alone.
bool read_count(std::string_view text, std::uint64_t* number) {
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *number = value;
  return true;
}

class Reader {
 public:
  explicit Reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  Options read() {
    bool only_files = false;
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
    if (options_.action == ACTION_RUN) check_together();
    return options_;
  }

 private:
  // `format` is English with one %s for `argument`, marked for translation.
  void fail(const char* format, const std::string& argument = "") {
    if (options_.action == ACTION_RUN) {
      options_.action = ACTION_USAGE_ERROR;
      options_.error = format;
      options_.error_argument = argument;
    }
  }

  // --help and --version are answered whatever else the line holds, so they
  // are looked for before anything is judged.
  static OptionsAction first_answer(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
      if (argument == "--") break;
      if (argument == "--help") return ACTION_HELP;
      if (argument == "--version") return ACTION_VERSION;
    }
    return ACTION_RUN;
  }

  void ask_for(Analysis analysis) {
    if (options_.analysis != ANALYSIS_NONE && options_.analysis != analysis) {
      fail(N_("only one of -w/-s, -r and -d may be given"));
    }
    options_.analysis = analysis;
  }

  // The value of an option that takes one: after "=", or the next argument.
  bool value_of(const std::string& option, const std::string* attached, std::string* value) {
    if (attached != nullptr) {
      *value = *attached;
      return true;
    }
    if (next_ >= arguments_.size()) {
      fail(N_("option '%s' requires an argument"), option);
      return false;
    }
    *value = arguments_[next_++];
    return true;
  }

  void long_option(const std::string& argument) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const std::string attached = equals == std::string::npos ? "" : argument.substr(equals + 1);
    const std::string* value_given = equals == std::string::npos ? nullptr : &attached;
    auto flag = [&](auto set) {
      if (value_given != nullptr) {
        fail(N_("option '%s' doesn't allow an argument"), name);
      } else {
        set();
      }
    };
    std::string value;
    if (name == "--words") {
      flag([&] { count(&Options::words); });
    } else if (name == "--sentences") {
      flag([&] { count(&Options::sentences); });
    } else if (name == "--report") {
      flag([&] { ask_for(ANALYSIS_REPORT); });
    } else if (name == "--dictionary") {
      flag([&] { ask_for(ANALYSIS_DICTIONARY); });
    } else if (name == "--unicode") {
      flag([&] { options_.unicode = true; });
    } else if (name == "--sort" || name == "--min-count" || name == "--top" || name == "--format" ||
               name == "--output" || name == "--jobs") {
      if (value_of(name, value_given, &value)) valued(name, value);
    } else {
      fail(N_("unrecognized option '%s'"), argument);
    }
  }

  void short_options(const std::string& argument) {
    for (std::size_t i = 1; i < argument.size(); ++i) {
      switch (argument[i]) {
        case 'w': count(&Options::words); break;
        case 's': count(&Options::sentences); break;
        case 'r': ask_for(ANALYSIS_REPORT); break;
        case 'd': ask_for(ANALYSIS_DICTIONARY); break;
        case 'o':
        case 'j': {
          // -oFILE or -o FILE, -jN or -j N: the rest of the argument is the value.
          const std::string rest = argument.substr(i + 1);
          const std::string option = argument[i] == 'o' ? "-o" : "-j";
          std::string value;
          if (value_of(option, rest.empty() ? nullptr : &rest, &value)) {
            valued(argument[i] == 'o' ? "--output" : "--jobs", value);
          }
          return;
        }
        default:
          fail(N_("invalid option -- '%s'"), std::string(1, argument[i]));
          return;
      }
    }
  }

  void count(bool Options::*which) {
    ask_for(ANALYSIS_COUNTS);
    options_.*which = true;
  }

  void valued(const std::string& name, const std::string& value) {
    int looked_up = 0;
    std::uint64_t number = 0;
    if (name == "--sort") {
      if (!look_up(ORDERS, value, &looked_up)) return fail(N_("invalid ORDER '%s' for --sort"), value);
      options_.orders.push_back(static_cast<SortOrder>(looked_up));
      dictionary_option_ = name;
    } else if (name == "--format") {
      if (!look_up(FORMATS, value, &looked_up)) return fail(N_("invalid FORMAT '%s' for --format"), value);
      options_.format = static_cast<DictionaryFormat>(looked_up);
      dictionary_option_ = name;
    } else if (name == "--min-count" || name == "--top") {
      if (!read_count(value, &number)) {
        return fail(name == "--top" ? N_("invalid number '%s' for --top") : N_("invalid number '%s' for --min-count"),
                    value);
      }
      if (name == "--top") {
        options_.top = number;
      } else {
        options_.min_count = number > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(number);
      }
      dictionary_option_ = name;
    } else if (name == "--jobs") {
      // Any number of threads, in decimal digits; past MOST_JOBS, that many.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        return fail(N_("invalid number '%s' for --jobs"), value);
      }
      if (!read_count(value, &number)) number = MOST_JOBS;
      options_.jobs = number > MOST_JOBS ? MOST_JOBS : static_cast<unsigned>(number);
    } else {
      if (value.empty()) return fail(N_("the output file's name is empty"));
      options_.output = value;
    }
  }

  void check_together() {
    if (options_.analysis == ANALYSIS_NONE && options_.unicode && options_.files.empty() &&
        options_.output.empty() && dictionary_option_.empty()) {
      options_.action = ACTION_MENU;
    } else if (options_.analysis == ANALYSIS_NONE) {
      fail(N_("no analysis asked for: give -w, -s, -r or -d"));
    } else if (!dictionary_option_.empty() && options_.analysis != ANALYSIS_DICTIONARY) {
      fail(N_("option '%s' needs -d"), dictionary_option_);
    }
  }

 public:
  Options start() {
    options_.action = first_answer(arguments_);
    if (options_.action != ACTION_RUN) return options_;
    return read();
  }

 private:
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  Options options_;
  std::string dictionary_option_;  // the last option that only -d takes
};

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) { return Reader(arguments).start(); }
