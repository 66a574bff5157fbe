// The console in the user's language: sessions through pipes and a
// pseudo-terminal under Bulgarian locales, in UTF-8 and in Windows-1251, show
// the translations of po/bg.po byte for byte; under every other locale, and
// wherever no translation applies, the program shows its own texts exactly as
// the other tests expect them. The files it writes are the same bytes in
// every locale.
//
// The locales are made with localedef into a directory of the build tree and
// found through LOCPATH, so that nothing of the machine changes and no root
// is needed. The suites' names contain "Posix": they need this build's own
// program, its catalogue and the C library's locales.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "scratch_dir.h"
#include "texts.h"

using namespace text;

namespace fs = std::filesystem;

namespace {

// The entries of a PO file: message id to translation, the header left out.
using Catalogue = std::map<std::string, std::string>;

// The text of one quoted PO string, its C escapes undone.
std::string unquote(const std::string& line) {
  std::string text;
  std::size_t open = line.find('"');
  std::size_t close = line.rfind('"');
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    char escaped = line[++i];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  return text;
}

Catalogue read_catalogue(const std::string& path) {
  Catalogue catalogue;
  std::ifstream file(path);
  std::string line, id, translation;
  std::string* current = nullptr;
  auto finish_entry = [&] {
    if (!id.empty()) catalogue[id] = translation;
    id.clear();
    translation.clear();
    current = nullptr;
  };
  while (std::getline(file, line)) {
    if (line.rfind("msgid ", 0) == 0) {
      finish_entry();
      current = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      current = &translation;
    } else if (line.empty() || line[0] != '"') {
      continue;
    }
    *current += unquote(line);
  }
  finish_entry();
  return catalogue;
}

const Catalogue& bulgarian() {
  static const Catalogue catalogue = read_catalogue(TEXTAN_SOURCE_DIR "/po/bg.po");
  return catalogue;
}

// Whether this C library converts to Windows-1251. A cross build's C
// library for another architecture comes without its conversion modules, and
// its gettext then cannot show the catalogue in that character set either.
bool converts_to_cp1251() {
  static const bool converts = [] {
    iconv_t converter = ::iconv_open("CP1251", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(converter);
    return true;
  }();
  return converts;
}

// `utf8` in Windows-1251.
std::string in_cp1251(const std::string& utf8) {
  iconv_t converter = ::iconv_open("CP1251", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "(no iconv from UTF-8 to CP1251)";
  std::string in = utf8, out(utf8.size(), '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  if (::iconv(converter, &from, &left, &to, &room) == static_cast<std::size_t>(-1)) out = "(not in CP1251) " + utf8;
  else out.resize(out.size() - room);
  ::iconv_close(converter);
  return out;
}

// How the program speaks under a locale.
enum class Speech { AS_WRITTEN, BULGARIAN_UTF8, BULGARIAN_CP1251 };

// What the program shows for the text `id`, with %d replaced by `number`.
std::string spoken(Speech speech, const std::string& id, std::optional<long> number = std::nullopt) {
  std::string text = id;
  if (speech != Speech::AS_WRITTEN) {
    auto entry = bulgarian().find(id);
    if (entry == bulgarian().end() || entry->second.empty()) {
      ADD_FAILURE() << "po/bg.po has no translation of " << testing::PrintToString(id);
    } else {
      text = speech == Speech::BULGARIAN_CP1251 ? in_cp1251(entry->second) : entry->second;
    }
  }
  if (number.has_value()) text.replace(text.find("%d"), 2, std::to_string(*number));
  return text;
}

// The locales the tests make, in a directory of the build tree shared by the
// test processes; each is made once, in a directory of its own, and renamed
// into place, so that processes running at once never see half a locale.
struct MadeLocale {
  const char* name;
  const char* source;   // under /usr/share/i18n/locales
  const char* charmap;  // under /usr/share/i18n/charmaps
};
constexpr MadeLocale MADE_LOCALES[] = {
    {"bg_BG.UTF-8", "bg_BG", "UTF-8"},
    {"bg_BG.CP1251", "bg_BG", "CP1251"},
    {"en_US.UTF-8", "en_US", "UTF-8"},
    {"en_US.ISO-8859-1", "en_US", "ISO-8859-1"},
    {"C.UTF-8", "C", "UTF-8"},
};

// Makes every locale of MADE_LOCALES; on failure says why.
std::optional<std::string> make_locales() {
  const std::string directory = TEXTAN_TEST_LOCALES;
  fs::create_directories(directory);
  for (const MadeLocale& locale : MADE_LOCALES) {
    const std::string target = directory + "/" + locale.name;
    if (fs::exists(target + "/LC_CTYPE")) continue;
    if (std::system("command -v localedef >/dev/null") != 0) return "localedef is missing (Debian package libc-bin)";
    if (!fs::exists(std::string("/usr/share/i18n/locales/") + locale.source)) {
      return std::string("the locale source ") + locale.source + " is missing (Debian package locales)";
    }
    std::string scratch = directory + "/making_XXXXXX";
    if (::mkdtemp(scratch.data()) == nullptr) return "cannot make a directory in " + directory;
    const std::string made = scratch + "/" + locale.name;
    std::string command = std::string("localedef -c -i ") + locale.source + " -f " + locale.charmap + " " + made +
                          " >/dev/null 2>&1";
    [[maybe_unused]] int status = std::system(command.c_str());
    std::error_code ignored;
    if (fs::exists(made + "/LC_CTYPE")) fs::rename(made, target, ignored);  // another process may have been first
    fs::remove_all(scratch, ignored);
    if (!fs::exists(target + "/LC_CTYPE")) return "localedef could not make " + std::string(locale.name);
  }
  return std::nullopt;
}

// The environment of one run: `settings` (NAME=VALUE) over an environment
// without any locale variable, the locales above on LOCPATH.
std::vector<std::string> launcher(const std::vector<std::string>& settings) {
  std::vector<std::string> words = {"env"};
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"}) {
    words.push_back("-u");
    words.push_back(name);
  }
  words.push_back("LOCPATH=" TEXTAN_TEST_LOCALES);
  words.insert(words.end(), settings.begin(), settings.end());
  return words;
}

const std::string BUILD_CATALOGUE =
    fs::path(TEXTAN_PROGRAM).parent_path().string() + "/locale/bg/LC_MESSAGES/textan.mo";

class PosixLanguage : public testing::Test {
 protected:
  void SetUp() override {
    if (program_is_foreign()) GTEST_SKIP() << "needs this build's own program on a POSIX host";
    if (!fs::exists(BUILD_CATALOGUE)) {
      GTEST_SKIP() << "no catalogue " << BUILD_CATALOGUE << ": msgfmt (Debian package gettext) was missing at build";
    }
    static const std::optional<std::string> failure = make_locales();
    if (failure.has_value()) GTEST_SKIP() << *failure << ": the sessions in other locales are not run";
    if (!converts_to_cp1251()) {
      std::cout << "[   NOTE   ] the C library has no conversion to CP1251: the sessions in bg_BG.CP1251 are not run\n";
    }
  }
};

// A locale and how the program speaks under it.
struct LocaleCase {
  std::vector<std::string> settings;
  Speech speech;
};

std::string describe(const LocaleCase& c) {
  std::string text;
  for (const std::string& setting : c.settings) text += setting + " ";
  return text;
}

// The cases that this C library can run: all of them but those in
// Windows-1251 where it cannot convert to it.
std::vector<LocaleCase> runnable(std::vector<LocaleCase> cases) {
  if (!converts_to_cp1251()) {
    std::erase_if(cases, [](const LocaleCase& c) { return c.speech == Speech::BULGARIAN_CP1251; });
  }
  return cases;
}

// The locales of the issue, each named alone in LC_ALL.
const std::vector<LocaleCase> LOCALES = runnable({
    {{"LC_ALL=C"}, Speech::AS_WRITTEN},
    {{"LC_ALL=POSIX"}, Speech::AS_WRITTEN},
    {{"LC_ALL=C.UTF-8"}, Speech::AS_WRITTEN},
    {{"LC_ALL=en_US.UTF-8"}, Speech::AS_WRITTEN},
    {{"LC_ALL=bg_BG.UTF-8"}, Speech::BULGARIAN_UTF8},
    {{"LC_ALL=bg_BG.CP1251"}, Speech::BULGARIAN_CP1251},
});

// The language chosen as gettext chooses it, from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, and the cases where no translation applies.
const std::vector<LocaleCase> CHOICES = runnable({
    {{"LANG=bg_BG.UTF-8"}, Speech::BULGARIAN_UTF8},
    {{"LANG=bg_BG.CP1251"}, Speech::BULGARIAN_CP1251},
    {{"LANG=en_US.UTF-8", "LC_MESSAGES=bg_BG.UTF-8"}, Speech::BULGARIAN_UTF8},
    {{"LANG=bg_BG.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, Speech::AS_WRITTEN},
    {{"LANG=bg_BG.UTF-8", "LC_ALL=C"}, Speech::AS_WRITTEN},
    {{"LANG=bg_BG.UTF-8", "LC_ALL=en_US.UTF-8"}, Speech::AS_WRITTEN},
    {{"LANG=en_US.UTF-8", "LANGUAGE=bg"}, Speech::BULGARIAN_UTF8},
    // The C locales print what POSIX fixes whatever LANGUAGE says, and so
    // does a locale whose character set is ASCII: the Cyrillic would be lost.
    {{"LANG=C.UTF-8", "LANGUAGE=bg"}, Speech::AS_WRITTEN},
    {{"LANG=C", "LANGUAGE=bg"}, Speech::AS_WRITTEN},
    // A character set without Cyrillic letters would show each as "?".
    {{"LANG=en_US.ISO-8859-1", "LANGUAGE=bg"}, Speech::AS_WRITTEN},
    {{"LC_ALL=en_US.ISO-8859-1", "LANGUAGE=bg_BG"}, Speech::AS_WRITTEN},
    {{"LANG=en_US.ISO-8859-1", "LC_MESSAGES=bg_BG.UTF-8"}, Speech::AS_WRITTEN},
    {{"LC_MESSAGES=bg_BG.UTF-8"}, Speech::AS_WRITTEN},
    // A locale that cannot be set leaves the C locale.
    {{"LANG=bg_BG.UTF-8", "LOCPATH=/nonexistent"}, Speech::AS_WRITTEN},
    {{"LANG=bg_BG.KOI8-R"}, Speech::AS_WRITTEN},
});

// What a piped session shows, in order: a text, or a format and its number.
struct Shown {
  std::string id;
  std::optional<long> number = std::nullopt;
};

// A session that meets nearly every text: the choice of input and its
// errors, the counts, the report, the dictionary, its menus and its file,
// and a keyboard text ended by the end of input.
const std::string SESSION_INPUT =
    "6\n1\n2\n\nl:\\x\nmissing.txt\nt.txt\n2\n3\n4\n6\n5\n7\n1\n8\n2\n7\n3\n6\nd.txt\n1\n1\n3\nедно две\n";
const std::vector<Shown> SESSION_SHOWN = {
    {MAIN_MENU}, {NO_INPUT}, {MAIN_MENU},
    {INPUT_MENU}, {ENTER_NAME}, {EMPTY_NAME}, {ENTER_NAME}, {INVALID_NAME}, {ENTER_NAME}, {OPEN_FAILED},
    {ENTER_NAME}, {INPUT_OPENED}, {MAIN_MENU},
    {MAIN_MENU},                                              // the report: nothing shown
    {"Dumite sa %d\n", 9}, {MAIN_MENU},
    {"Izrecheniqta sa %d\n", 2}, {MAIN_MENU},
    {NO_DICTIONARY}, {MAIN_MENU},
    {BUILT}, {MAIN_MENU},
    {ALPHA_MENU}, {SORTED_ALPHA_ASCENDING}, {MAIN_MENU},
    {COUNT_MENU}, {SORTED_COUNT_DESCENDING}, {MAIN_MENU},
    {ALPHA_MENU}, {BACK_TO_MAIN_MENU}, {MAIN_MENU},
    {ENTER_SAVE_NAME}, {SAVE_OPENED}, {SAVED}, {MAIN_MENU},
    {INPUT_MENU}, {MAIN_MENU}, {ENTER_TEXT}, {"Dumite sa %d\n", 2}, {MAIN_MENU},
    {FAREWELL},
};
const std::string SESSION_TEXT = "The cat saw THE dog. A cat\nsaw it!\n";

std::string expected_session(Speech speech) {
  std::string expected;
  for (const Shown& shown : SESSION_SHOWN) expected += spoken(speech, shown.id, shown.number);
  return expected;
}

struct SessionFiles {
  std::optional<std::string> report, dictionary;
  bool operator==(const SessionFiles&) const = default;
};

TEST_F(PosixLanguage, PipedSessionsSpeakTheLocalesLanguageAndWriteTheSameFiles) {
  std::optional<SessionFiles> first_files;
  for (const std::vector<LocaleCase>* cases : {&LOCALES, &CHOICES}) {
    for (const LocaleCase& c : *cases) {
      SCOPED_TRACE(describe(c));
      ScratchDir work;
      work.write("t.txt", SESSION_TEXT);
      ProgramResult result = run_launched(launcher(c.settings), work.path(), SESSION_INPUT);
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(result.output, expected_session(c.speech));
      SessionFiles files{work.read("kur.c"), work.read("d.txt")};
      EXPECT_TRUE(files.report.has_value() && files.dictionary.has_value()) << "a file is missing";
      if (!first_files.has_value()) first_files = files;
      EXPECT_EQ(files, *first_files) << "the files differ from those written under " << describe(LOCALES[0]);
    }
  }
  // The files are the transliterated ones the other tests know.
  ASSERT_TRUE(first_files.has_value() && first_files->dictionary.has_value() && first_files->report.has_value());
  EXPECT_EQ(first_files->dictionary->rfind("< t.txt >\r\n<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\n"
                                           "No.1\t   ",
                                           0),
            0u)
      << *first_files->dictionary;
  EXPECT_NE(first_files->report->find("Simvolyt: a  se sreshta 4 pyti\r\n"), std::string::npos) << *first_files->report;
}

TEST_F(PosixLanguage, TerminalSessionsSpeakTheLocalesLanguage) {
  for (const LocaleCase& c : LOCALES) {
    SCOPED_TRACE(describe(c));
    ScratchDir work;
    RunningProgram program(work.path(), RunningProgram::TERMINAL, launcher(c.settings));
    ASSERT_TRUE(program.started());
    auto say = [&](const std::string& id, std::optional<long> number = std::nullopt) {
      return spoken(c.speech, id, number);
    };
    struct Step {
      std::string keys, answer;
    };
    const std::vector<Step> steps = {
        {"", say(MAIN_MENU)},
        {"1\n", say(INPUT_MENU)},
        {"1\n", say(MAIN_MENU)},
        {"3\n", say(ENTER_TEXT)},
        {"едно две\nтри\n", ""},
        {"\x04", say("Dumite sa %d\n", 3) + say(MAIN_MENU)},
        {"6\n", say(NO_DICTIONARY) + say(MAIN_MENU)},
        {"9\n", say(FAREWELL)},
    };
    std::string expected;
    for (const Step& step : steps) {
      ASSERT_TRUE(program.type(step.keys));
      ASSERT_TRUE(program.wait_for(step.answer)) << "after " << testing::PrintToString(step.keys) << " no "
                                                 << testing::PrintToString(step.answer) << " in "
                                                 << testing::PrintToString(program.output());
      expected += step.answer;
    }
    EXPECT_EQ(program.finish(), 0);
    EXPECT_EQ(program.output(), expected);
  }
}

// The message id that starts with `start`, read from the catalogue.
std::string message_starting(const std::string& start) {
  for (const auto& [id, translation] : bulgarian()) {
    if (id.rfind(start, 0) == 0) return id;
  }
  ADD_FAILURE() << "po/bg.po has no message starting " << testing::PrintToString(start);
  return start;
}

TEST_F(PosixLanguage, HelpAndTheCommandLinesErrorsSpeakTheLocalesLanguage) {
  const std::string usage = message_starting("Usage: textan");
  const std::string unknown = message_starting("unrecognized option");
  const std::string try_help = message_starting("; try 'textan --help'");
  for (const LocaleCase& c : LOCALES) {
    SCOPED_TRACE(describe(c));
    ScratchDir work;
    CommandLineResult help = run_with_arguments(work.path(), {"--help"}, "", launcher(c.settings));
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.output, spoken(c.speech, usage));
    CommandLineResult version = run_with_arguments(work.path(), {"--version"}, "", launcher(c.settings));
    // The same lines in every language.
    EXPECT_EQ(version.output.substr(0, version.output.find('\n') + 1), "textan " TEXTAN_VERSION "\n");
    EXPECT_NE(version.output.find("\nLicense: MIT (Expat) <https://opensource.org/licenses/MIT>\n"), std::string::npos);
    CommandLineResult wrong = run_with_arguments(work.path(), {"--лош"}, "", launcher(c.settings));
    EXPECT_EQ(wrong.exit_status, 2);
    std::string expected = spoken(c.speech, unknown);
    expected.replace(expected.find("%s"), 2, "--лош");
    EXPECT_EQ(wrong.errors, "textan: " + expected + spoken(c.speech, try_help) + "\n");
    EXPECT_EQ(wrong.output, "");
  }
}

// The program finds its catalogue beside itself wherever it lies: in
// ../share/locale, as installed under any prefix, and without one it shows
// its own texts.
TEST_F(PosixLanguage, TheCatalogueIsFoundBesideTheProgram) {
  ScratchDir work;
  fs::create_directories(work / "bin");
  fs::copy_file(TEXTAN_PROGRAM, work / "bin/textan");
  fs::permissions(work / "bin/textan", fs::perms::owner_all);
  work.write("t.txt", SESSION_TEXT);
  // The launcher runs the copy in place of the program it is given, through
  // the same emulator if there is one.
  const std::vector<std::string> own = program_command();
  std::string in_place = "copy=$1; shift " + std::to_string(1 + own.size()) + "; exec";
  for (std::size_t i = 0; i + 1 < own.size(); ++i) in_place += " " + own[i];
  in_place += " \"$copy\" \"$@\"";
  auto run_copy = [&] {
    std::vector<std::string> words = launcher({"LANG=bg_BG.UTF-8"});
    words.insert(words.end(), {"sh", "-c", in_place, "sh", work / "bin/textan"});
    return run_with_arguments(work.path(), {"--help"}, "", words).output;
  };
  const std::string usage = message_starting("Usage: textan");
  if (fs::exists(TEXTAN_INSTALLED_CATALOGUE)) {
    std::cout << "[   NOTE   ] " << TEXTAN_INSTALLED_CATALOGUE << " is installed: a program without a catalogue "
              << "beside it is not tried\n";
  } else {
    EXPECT_EQ(run_copy(), usage) << "without a catalogue";
  }
  fs::create_directories(work / "share/locale/bg/LC_MESSAGES");
  fs::copy_file(BUILD_CATALOGUE, work / "share/locale/bg/LC_MESSAGES/textan.mo");
  EXPECT_EQ(run_copy(), spoken(Speech::BULGARIAN_UTF8, usage)) << "with share/locale beside bin";
}

// Every text the other tests see the program show is in the catalogue.
TEST(PosixLanguageCatalogue, EveryTextShownIsTranslated) {
  std::vector<std::string> shown = {
      MAIN_MENU, INPUT_MENU, ALPHA_MENU, COUNT_MENU, FAREWELL, ENTER_NAME, INPUT_OPENED, EMPTY_NAME, INVALID_NAME,
      OPEN_FAILED, NO_NAME, BACK_TO_MAIN_MENU, NO_INPUT, ENTER_TEXT, READ_ERROR, WRITE_ERROR, NO_DICTIONARY, BUILT,
      ALREADY_BUILT, SORTED_ALPHA_ASCENDING, SORTED_ALPHA_DESCENDING, SORTED_COUNT_ASCENDING,
      SORTED_COUNT_DESCENDING, ENTER_SAVE_NAME, SAVE_OPENED, SAVED, "Dumite sa %d\n", "Izrecheniqta sa %d\n",
  };
  shown.insert(shown.end(), BUILD_FAILURES.begin(), BUILD_FAILURES.end());
  for (const std::string& id : shown) {
    auto entry = bulgarian().find(id);
    EXPECT_TRUE(entry != bulgarian().end() && !entry->second.empty()) << "not translated: " << id;
  }
}

// The layout of each translation is that of its text: the same line ends at
// its start and end, the same blanks before its first line, the same tabs,
// the same menu numbers starting the same lines, the same %d and %s.
TEST(PosixLanguageCatalogue, TranslationsKeepTheTextsLayout) {
  auto leading = [](const std::string& text, char c) { return text.find_first_not_of(c); };
  auto trailing = [](const std::string& text, char c) { return text.size() - 1 - text.find_last_not_of(c); };
  auto count = [](const std::string& text, char c) { return std::count(text.begin(), text.end(), c); };
  auto directives = [](const std::string& text) {
    std::string found;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
      found += text.substr(at, 2);
    }
    return found;
  };
  auto menu_numbers = [](const std::string& text) {
    std::vector<std::string> numbers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      numbers.push_back(line.size() >= 2 && line[0] >= '1' && line[0] <= '9' && line[1] == ')' ? line.substr(0, 2)
                                                                                                : "");
    }
    return numbers;
  };
  ASSERT_GT(bulgarian().size(), 30u) << "po/bg.po was not read";
  for (const auto& [id, translation] : bulgarian()) {
    SCOPED_TRACE(id);
    ASSERT_FALSE(translation.empty());
    EXPECT_EQ(leading(translation, '\n'), leading(id, '\n'));
    EXPECT_EQ(trailing(translation, '\n'), trailing(id, '\n'));
    std::string first_line_id = id.substr(leading(id, '\n'));
    std::string first_line = translation.substr(leading(translation, '\n'));
    EXPECT_EQ(leading(first_line, ' '), leading(first_line_id, ' '));
    EXPECT_EQ(count(translation, '\t'), count(id, '\t'));
    EXPECT_EQ(directives(translation), directives(id));
    if (id.find("\n1) ") != std::string::npos) {
      EXPECT_EQ(menu_numbers(translation), menu_numbers(id));
    }
  }
}

}  // namespace
