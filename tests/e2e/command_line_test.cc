// The command line through the real program: --help and --version win over
// everything else; a command line that asks for nothing, or for something
// unknown, is refused on standard error before anything is read; a table of
// command lines against their standard output, standard error and exit
// status; the menu and the command line give the same counts, report and
// dictionary file for the same text; the CSV and the JSON read back with
// their own readers.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "process.h"
#include "reference.h"
#include "scratch_dir.h"
#include "texts.h"
#include "utf8_of.h"

using namespace text;

namespace {

// What a user might type; the program must neither answer it as a menu reply
// nor read it.
const std::string SESSION = "1\n1\n3\nsome words\n9\n";

// The system's reasons on POSIX hosts.
constexpr char NO_SUCH_FILE[] = "No such file or directory";
constexpr char IS_A_DIRECTORY[] = "Is a directory";

struct Case;

class CommandLine : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(work.path().empty()) << "no scratch directory"; }

  CommandLineResult run(const std::vector<std::string>& arguments) {
    return run_with_arguments(work.path(), arguments, SESSION);
  }

  // Standard error is compared byte for byte for this build's own program. A
  // Windows build ends its lines with CR LF and gives the system's reasons in
  // its own words, and Wine may add lines of its own: there each line is
  // looked for, up to the reason.
  void expect_errors(const std::string& errors, const std::string& expected) {
    if (!program_is_foreign()) {
      EXPECT_EQ(errors, expected);
      return;
    }
    for (std::size_t start = 0, end; (end = expected.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = expected.substr(start, end - start);
      for (const std::string& reason : {std::string(NO_SUCH_FILE), std::string(IS_A_DIRECTORY)}) {
        if (line.size() > reason.size() && line.compare(line.size() - reason.size(), reason.size(), reason) == 0) {
          line.erase(line.size() - reason.size());
        }
      }
      EXPECT_NE(errors.find(line), std::string::npos) << errors;
    }
  }

  void expect_each(const std::vector<Case>& cases, const std::function<void(const Case&)>& after = {});

  ScratchDir work;
};

// The lines of --version, as GNU programs print them.
const char* const VERSION_LINES =
    "textan " TEXTAN_VERSION "\n"
    "Copyright (C) 2026-2027 The textan authors\n"
    "License: MIT (Expat) <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

TEST_F(CommandLine, VersionIsTheProgramsNameVersionCopyrightAndLicence) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "--help"},
        std::vector<std::string>{"-w", "book.txt", "--version"}}) {
    SCOPED_TRACE(arguments.size());
    CommandLineResult result = run(arguments);
    EXPECT_EQ(result.output, VERSION_LINES);
    EXPECT_EQ(result.exit_status, 0);
    expect_errors(result.errors, "");
  }
}

TEST_F(CommandLine, HelpIsAShortUsageInEnglish) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--help", "--version"},
        std::vector<std::string>{"a", "--bad", "--help"}}) {
    SCOPED_TRACE(arguments.size());
    CommandLineResult result = run(arguments);
    EXPECT_EQ(result.output.rfind("Usage: textan [OPTION]... [FILE]...\n", 0), 0u) << result.output;
    for (const char* option : {"--words", "--sentences", "--report", "--dictionary", "--sort=ORDER", "--min-count=N",
                               "--top=N", "--format=FORMAT", "--output=FILE"}) {
      EXPECT_NE(result.output.find(option), std::string::npos) << option;
    }
    EXPECT_NE(result.output.find("man textan"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Izberete"), std::string::npos) << "the menu started";
    EXPECT_EQ(result.output.back(), '\n');
    EXPECT_EQ(result.exit_status, 0);
    expect_errors(result.errors, "");
  }
}

TEST_F(CommandLine, AnythingElseThatAsksForNoAnalysisIsRefusedWithoutTheMenu) {
  struct Refusal {
    std::vector<std::string> arguments;
    std::string refusal;
  };
  const std::vector<Refusal> cases = {
      {{"-h"}, "invalid option -- 'h'"},
      {{"--HELP"}, "unrecognized option '--HELP'"},
      {{"--help=1"}, "option '--help' doesn't allow an argument"},
      {{"--he=1"}, "option '--help' doesn't allow an argument"},
      {{"--helpx"}, "unrecognized option '--helpx'"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    CommandLineResult result = run(c.arguments);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exit_status, 2);
    expect_errors(result.errors, "textan: " + c.refusal + "; try 'textan --help'\n");
  }
}

TEST_F(CommandLine, WithoutArgumentsTheMenuStartsAsEver) {
  CommandLineResult result = run({});
  EXPECT_EQ(result.output, MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + "Dumite sa 3\n" + MAIN_MENU + FAREWELL);
  EXPECT_EQ(result.exit_status, 0);
  expect_errors(result.errors, "");
}

// --unicode reads words and sentences as a reader sees them, in the menu and
// on the command line alike, and changes nothing else; a build without ICU
// (the Windows one) refuses it.
TEST_F(CommandLine, UnicodeReadsWordsAsAReaderSeesThem) {
  work.write("bg.txt", "\xD0\xA2\xD0\xBE\xD0\xB9 \xD0\xBA\xD0\xB0\xD0\xB7\xD0\xB0 \xE2\x80\x94 \xE2\x80\x9E\xD0\x94\xD0\xB0"
                       "\xE2\x80\x9C. \xD0\x94\xD0\xB0!\n");  // Той каза — „Да“. Да!
  const CommandLineResult counts = run({"--unicode", "-w", "-s", "bg.txt"});
  if (counts.exit_status == 2 && counts.errors.find("ICU") != std::string::npos) {
    EXPECT_EQ(counts.output, "");
    GTEST_SKIP() << "this build has no ICU, and refuses --unicode: " << counts.errors;
  }
  EXPECT_EQ(counts.output, "4 2 bg.txt\n");
  EXPECT_EQ(run({"-w", "-s", "bg.txt"}).output, "5 2 bg.txt\n") << "the rule of the separators, as ever";
  EXPECT_EQ(run({"--unicode", "-d", "--format=tsv", "bg.txt"}).output,
            "1\t\xD1\x82\xD0\xBE\xD0\xB9\n1\t\xD0\xBA\xD0\xB0\xD0\xB7\xD0\xB0\n2\t\xD0\xB4\xD0\xB0\n");
  const CommandLineResult menu = run_with_arguments(work.path(), {"--unicode"}, "1\n2\nbg.txt\n3\n4\n5\n6\nd.txt\n9\n");
  EXPECT_EQ(menu.exit_status, 0);
  EXPECT_NE(menu.output.find("Dumite sa 4\n"), std::string::npos) << menu.output;
  EXPECT_NE(menu.output.find("Izrecheniqta sa 2\n"), std::string::npos) << menu.output;
  EXPECT_EQ(work.read("d.txt"), "< bg.txt >\r\n<nesortiran>\r\nNo.1\t   \xD1\x82\xD0\xBE\xD0\xB9   1\r\n"
                                "No.2\t   \xD0\xBA\xD0\xB0\xD0\xB7\xD0\xB0   1\r\nNo.3\t   \xD0\xB4\xD0\xB0   2\r\n");
}

// ---- the table ----

// A text with a CR inside a word and a word in quotes: "The cat saw the dog."
// and a sentence of seven words more. The words are separated by commas too,
// so no word can hold one.
const std::string IN_TXT = "The cat saw THE dog.\r\nA \"quoted\" word, x\ry and the cat!\n";
// No line end at its end: the file's end ends its last word and sentence.
const std::string TWO_TXT = "Dog days: the END";
// Котка котка, a word with 0x98 (no character in Windows-1251), one with a
// control byte, and №; the same in UTF-8, with U+FFFD for 0x98, which JSON
// tells apart from the stray byte 0x98.
const std::string BULGARIAN_1251 = "\xCA\xEE\xF2\xEA\xE0 \xEA\xEE\xF2\xEA\xE0 a\x98" "b x\x01y \xB9\n";
const std::string BULGARIAN_UTF8 = "Котка котка a\xEF\xBF\xBD" "b x\x01y №\n";

using reference::Entries;

const Entries IN_ENTRIES = {{"the", 3}, {"cat", 2}, {"saw", 1},       {"dog", 1}, {"a", 1},
                            {"\"quoted\"", 1}, {"word", 1}, {"x\ry", 1}, {"and", 1}};

// A word as TSV writes it: its control bytes and backslashes in C's escapes.
std::string tsv_word(const std::string& word) {
  std::string escaped;
  for (unsigned char c : word) {
    if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\\') {
      escaped += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      escaped += hex;
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

std::string tsv_of(const Entries& entries) {
  std::string tsv;
  for (const auto& [word, count] : entries) tsv += std::to_string(count) + "\t" + tsv_word(word) + "\n";
  return tsv;
}

// The entries of IN_TXT named in a given order.
Entries in_order(const std::vector<std::string>& words) {
  Entries entries;
  for (const std::string& word : words) {
    for (const auto& entry : IN_ENTRIES) {
      if (entry.first == word) entries.push_back(entry);
    }
  }
  return entries;
}

const std::string TSV_IN = "3\tthe\n2\tcat\n1\tsaw\n1\tdog\n1\ta\n1\t\"quoted\"\n1\tword\n1\tx\\ry\n1\tand\n";
const std::string CSV_IN =
    "word,count\r\nthe,3\r\ncat,2\r\nsaw,1\r\ndog,1\r\na,1\r\n\"\"\"quoted\"\"\",1\r\nword,1\r\n\"x\ry\",1\r\n"
    "and,1\r\n";
const std::string JSON_IN =
    "[\n"
    "  {\"word\": \"the\", \"count\": 3},\n"
    "  {\"word\": \"cat\", \"count\": 2},\n"
    "  {\"word\": \"saw\", \"count\": 1},\n"
    "  {\"word\": \"dog\", \"count\": 1},\n"
    "  {\"word\": \"a\", \"count\": 1},\n"
    "  {\"word\": \"\\\"quoted\\\"\", \"count\": 1},\n"
    "  {\"word\": \"word\", \"count\": 1},\n"
    "  {\"word\": \"x\\u000dy\", \"count\": 1},\n"
    "  {\"word\": \"and\", \"count\": 1}\n"
    "]\n";
const std::string JSON_BULGARIAN =
    "[\n"
    "  {\"word\": \"котка\", \"count\": 2},\n"
    "  {\"word\": \"a\xEF\xBF\xBD" "b\", \"count\": 1},\n"
    "  {\"word\": \"x\\u0001y\", \"count\": 1},\n"
    "  {\"word\": \"№\", \"count\": 1}\n"
    "]\n";
const std::string JSON_BULGARIAN_1251 =
    "[\n"
    "  {\"word\": \"котка\", \"count\": 2},\n"
    "  {\"word\": \"a\\udc98b\", \"count\": 1},\n"
    "  {\"word\": \"x\\u0001y\", \"count\": 1},\n"
    "  {\"word\": \"№\", \"count\": 1}\n"
    "]\n";

const std::string UNSORTED = "<nesortiran>";
const std::string BY_WORD = "<sortiran po vyzhodqsht azbuchen red>";
const std::string BY_COUNT_DOWN = "<sortiran po broi na sreshtane na dumata v nizhodqsht>";

std::string usage_error(const std::string& what) { return "textan: " + what + "; try 'textan --help'\n"; }
std::string cannot_open(const std::string& name, const char* reason) { return "textan: " + name + ": " + reason + "\n"; }

struct Case {
  std::vector<std::string> arguments;
  std::string input;   // standard input
  std::string output;  // standard output
  std::string errors;  // standard error
  int status;
  std::string written_file = {};  // a file the run writes, and its bytes
  std::string written = {};
};

// Runs each case in the scratch directory and compares what it printed, said
// and wrote; then `after`, if given, checks what else the case must leave.
void CommandLine::expect_each(const std::vector<Case>& cases, const std::function<void(const Case&)>& after) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLineResult result = run_with_arguments(work.path(), c.arguments, c.input);
    EXPECT_EQ(result.output, c.output);
    expect_errors(result.errors, c.errors);
    EXPECT_EQ(result.exit_status, c.status);
    if (!c.written_file.empty()) {
      EXPECT_EQ(work.read(c.written_file), c.written);
    }
    if (after) after(c);
  }
}

TEST_F(CommandLine, EachCommandLineGivesItsOutputErrorsAndStatus) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"in.txt", IN_TXT},   {"two.txt", TWO_TXT},       {"empty.txt", ""},
      {"sub.txt", "a\x1A" "b c"},  {"bg1251.txt", BULGARIAN_1251}, {"bgutf8.txt", BULGARIAN_UTF8},
      {"utf8.txt", "Аз"},  {"cp.txt", "\xC0\xE7"},         {"mark1.txt", "\xEF\xBB\xBFАз ти"},
      {"mark2.txt", "\xEF\xBB\xBFаз"},
  };
  for (const auto& [name, bytes] : files) work.write(name, bytes);
  const std::string in_report = reference::report_of(reference::text_as_read(IN_TXT, true));
  const std::string in_file = reference::dictionary_file("in.txt", UNSORTED, IN_ENTRIES);
  const std::string by_word_tsv =
      tsv_of(in_order({"\"quoted\"", "a", "and", "cat", "dog", "saw", "the", "word", "x\ry"}));
  const std::string two_in_tsv = "2\tdog\n1\tdays\n4\tthe\n1\tend\n2\tcat\n1\tsaw\n1\ta\n1\t\"quoted\"\n1\tword\n"
                                 "1\tx\\ry\n1\tand\n";
  const std::vector<Case> cases = {
      // The counts, as wc prints them.
      {{"-w", "in.txt"}, "", "12 in.txt\n", "", 0},
      {{"--words", "in.txt"}, "", "12 in.txt\n", "", 0},
      {{"-s", "in.txt"}, "", "2 in.txt\n", "", 0},
      {{"--sentences", "two.txt"}, "", "2 two.txt\n", "", 0},
      {{"-s", "-w", "in.txt"}, "", "12  2 in.txt\n", "", 0},
      {{"-sw", "in.txt", "two.txt"}, "", "12  2 in.txt\n 4  2 two.txt\n16  4 total\n", "", 0},
      {{"-w", "empty.txt"}, "", "0 empty.txt\n", "", 0},
      {{"-w", "sub.txt"}, "", "1 sub.txt\n", "", 0},
      {{"-w", "-o", "counts.txt", "in.txt"}, "", "", "", 0, "counts.txt", "12 in.txt\n"},
      // A file that does not open is said so; the others are counted.
      {{"-w", "in.txt", "missing.txt", "two.txt"}, "", "12 in.txt\n 4 two.txt\n16 total\n",
       cannot_open("missing.txt", NO_SUCH_FILE), 1},
      {{"-w", "missing.txt"}, "", "", cannot_open("missing.txt", NO_SUCH_FILE), 1},
      // A directory stands for its files, in the order of their paths.
      {{"-w", "."}, "",
       " 5 ./bg1251.txt\n 5 ./bgutf8.txt\n 1 ./cp.txt\n 0 ./empty.txt\n12 ./in.txt\n 2 ./mark1.txt\n"
       " 1 ./mark2.txt\n 1 ./sub.txt\n 4 ./two.txt\n 1 ./utf8.txt\n32 total\n",
       "", 0},
      {{"-w", "--", "-d"}, "", "", cannot_open("-d", NO_SUCH_FILE), 1},
      // Standard input: no FILE, or -, read as a keyboard text is; there a
      // byte 0x1A is an ordinary byte, and the line has no name.
      {{"-w"}, IN_TXT, "12\n", "", 0},
      {{"-w", "-"}, "a\x1A" "b c", "2\n", "", 0},
      {{"-w", "in.txt", "-"}, TWO_TXT, "12 in.txt\n 4\n16 total\n", "", 0},
      {{"-d", "--format=tsv"}, IN_TXT, TSV_IN, "", 0},
      {{"-d", "--format=file"}, "b a b", "< klaviatura >\r\n<nesortiran>\r\nNo.1\t   b   2\r\nNo.2\t   a   1\r\n", "", 0},
      {{"-d", "--format=file", "in.txt", "-"}, "", reference::dictionary_file("in.txt klaviatura", UNSORTED, IN_ENTRIES), "", 0},
      // The report: the bytes of command 2's file; of several files together.
      {{"-r", "in.txt"}, "", in_report, "", 0},
      {{"--report", "in.txt", "two.txt"}, "",
       reference::report_of(reference::text_as_read(IN_TXT, true) + TWO_TXT), "", 0},
      {{"-r"}, TWO_TXT, reference::report_of(TWO_TXT), "", 0},
      {{"-r", "-o", "report.txt", "in.txt"}, "", "", "", 0, "report.txt", in_report},
      // A file that does not open leaves no report; the dictionary is of
      // the others, and of none when none opened.
      {{"-r", "in.txt", "missing.txt"}, "", "", cannot_open("missing.txt", NO_SUCH_FILE), 1},
      {{"-d", "--format=file", "in.txt", "missing.txt", "two.txt"}, "",
       reference::dictionary_file("in.txt two.txt", UNSORTED,
                                  {{"the", 4}, {"cat", 2}, {"saw", 1}, {"dog", 2}, {"a", 1}, {"\"quoted\"", 1},
                                   {"word", 1}, {"x\ry", 1}, {"and", 1}, {"days", 1}, {"end", 1}}),
       cannot_open("missing.txt", NO_SUCH_FILE), 1},
      {{"-d", "-o", "out.txt", "missing.txt"}, "", "", cannot_open("missing.txt", NO_SUCH_FILE), 1},
      // Each file its own encoding: котка of the Windows-1251 text and of the UTF-8 one is one word.
      {{"-d", "--format=tsv", "--min-count=4", "."}, "", "4\tкотка\n4\tаз\n4\tthe\n", "", 0},
      // Each format on the same text.
      {{"-d", "--format=file", "in.txt"}, "", in_file, "", 0},
      {{"--dictionary", "--format=file", "in.txt"}, "", in_file, "", 0},
      {{"-d", "--format=tsv", "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format", "csv", "in.txt"}, "", CSV_IN, "", 0},
      {{"-d", "--format=json", "in.txt"}, "", JSON_IN, "", 0},
      {{"-d", "--format=json", "bg1251.txt"}, "", JSON_BULGARIAN_1251, "", 0},
      {{"-d", "--format=json", "bgutf8.txt"}, "", JSON_BULGARIAN, "", 0},
      {{"-d", "--format=tsv", "bg1251.txt"}, "", "2\tкотка\n1\ta\x98" "b\n1\tx\\x01y\n1\t№\n", "", 0},
      {{"-d", "--format=file", "bg1251.txt"}, "",
       "< bg1251.txt >\r\n<nesortiran>\r\nNo.1\t   \xEA\xEE\xF2\xEA\xE0   2\r\nNo.2\t   a\x98" "b   1\r\n"
       "No.3\t   x\x01y   1\r\nNo.4\t   \xB9   1\r\n",
       "", 0},
      {{"-d", "--format=csv", "bgutf8.txt"}, "",
       "word,count\r\nкотка,2\r\na\xEF\xBF\xBD" "b,1\r\nx\x01y,1\r\n№,1\r\n", "", 0},
      {{"-d", "--format=tsv", "-o", "out.tsv", "in.txt"}, "", "", "", 0, "out.tsv", TSV_IN},
      {{"-d", "--output=out.json", "--format=json", "in.txt"}, "", "", "", 0, "out.json", JSON_IN},
      {{"-d", "--format=json", "empty.txt"}, "", "[]\n", "", 0},
      {{"-d", "--format=csv", "empty.txt"}, "", "word,count\r\n", "", 0},
      {{"-d", "--format=tsv", "empty.txt"}, "", "", "", 0},
      {{"-d", "--format=file", "empty.txt"}, "", "< empty.txt >\r\n<nesortiran>\r\nV rechnika ne sa zapisani dumi\r\n", "", 0},
      // Each file is a text of its own: a file's end ends its last word, and
      // the encoding is decided for each (here аз in UTF-8 and in Windows-1251).
      {{"-d", "--format=tsv", "two.txt", "in.txt"}, "", two_in_tsv, "", 0},
      {{"-d", "--format=tsv", "utf8.txt"}, "", "1\t\xD0\xB0\xD0\xB7\n", "", 0},
      {{"-d", "--format=tsv", "utf8.txt", "cp.txt"}, "", "2\tаз\n", "", 0},
      // A byte-order mark at the start of each file is no part of its first word.
      {{"-d", "--format=tsv", "mark1.txt", "mark2.txt"}, "", "2\tаз\n1\tти\n", "", 0},
      {{"-ws", "mark1.txt", "mark2.txt"}, "", "2 1 mark1.txt\n1 1 mark2.txt\n3 2 total\n", "", 0},
      {{"-d", "--format=file", "two.txt", "in.txt"}, "",
       reference::dictionary_file("two.txt in.txt", UNSORTED,
                                  {{"dog", 2}, {"days", 1}, {"the", 4}, {"end", 1}, {"cat", 2}, {"saw", 1}, {"a", 1},
                                   {"\"quoted\"", 1}, {"word", 1}, {"x\ry", 1}, {"and", 1}}),
       "", 0},
      // The sorts, each stable, applied in the order given.
      {{"-d", "--format=tsv", "--sort=alpha", "in.txt"}, "", by_word_tsv, "", 0},
      {{"-d", "--format=tsv", "--sort=alpha-desc", "in.txt"}, "",
       tsv_of(in_order({"x\ry", "word", "the", "saw", "dog", "cat", "and", "a", "\"quoted\""})), "", 0},
      {{"-d", "--format=tsv", "--sort=count", "in.txt"}, "",
       tsv_of(in_order({"saw", "dog", "a", "\"quoted\"", "word", "x\ry", "and", "cat", "the"})), "", 0},
      {{"-d", "--format=tsv", "--sort=count-desc", "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format=tsv", "--sort=alpha", "--sort=count-desc", "in.txt"}, "",
       tsv_of(in_order({"the", "cat", "\"quoted\"", "a", "and", "dog", "saw", "word", "x\ry"})), "", 0},
      {{"-d", "--format=tsv", "--sort", "count-desc", "--sort=alpha", "in.txt"}, "", by_word_tsv, "", 0},
      {{"-d", "--format=file", "--sort=alpha", "in.txt"}, "",
       reference::dictionary_file("in.txt", BY_WORD,
                                  in_order({"\"quoted\"", "a", "and", "cat", "dog", "saw", "the", "word", "x\ry"})),
       "", 0},
      // --min-count, then --top, at their edges.
      {{"-d", "--format=tsv", "--min-count=0", "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format=tsv", "--min-count=2", "in.txt"}, "", "3\tthe\n2\tcat\n", "", 0},
      {{"-d", "--format=tsv", "--min-count=3", "in.txt"}, "", "3\tthe\n", "", 0},
      {{"-d", "--format=tsv", "--min-count=4", "in.txt"}, "", "", "", 0},
      {{"-d", "--format=tsv", "--min-count=18446744073709551615", "in.txt"}, "", "", "", 0},
      {{"-d", "--format=tsv", "--top=0", "in.txt"}, "", "", "", 0},
      {{"-d", "--format=tsv", "--top=1", "in.txt"}, "", "3\tthe\n", "", 0},
      {{"-d", "--format=tsv", "--top=9", "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format=tsv", "--top=10", "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format=tsv", "--top=18446744073709551615", "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format=tsv", "--sort=count", "--top", "3", "in.txt"}, "", "1\tsaw\n1\tdog\n1\ta\n", "", 0},
      {{"-d", "--format=tsv", "--sort=count", "--min-count=2", "--top=1", "in.txt"}, "", "2\tcat\n", "", 0},
      {{"-d", "--format=json", "--top=0", "in.txt"}, "", "[]\n", "", 0},
      {{"-d", "--format=csv", "--min-count=5", "in.txt"}, "", "word,count\r\n", "", 0},
      {{"-d", "--format=file", "--sort=count-desc", "--top=0", "in.txt"}, "",
       "< in.txt >\r\n" + BY_COUNT_DOWN + "\r\nV rechnika ne sa zapisani dumi\r\n", "", 0},
      // The output is never one of the inputs, however it is spelled.
      {{"-d", "-o", "in.txt", "in.txt"}, "", "", "textan: in.txt: is one of the input files\n", 1},
      {{"-w", "--output=./in.txt", "two.txt", "in.txt"}, "", "", "textan: ./in.txt: is one of the input files\n", 1},
      // Usage errors: one line, nothing read, status 2.
      {{"--bogus", "in.txt"}, "", "", usage_error("unrecognized option '--bogus'"), 2},
      {{"-x", "in.txt"}, "", "", usage_error("invalid option -- 'x'"), 2},
      {{"-wx", "in.txt"}, "", "", usage_error("invalid option -- 'x'"), 2},
      {{"--words=yes", "in.txt"}, "", "", usage_error("option '--words' doesn't allow an argument"), 2},
      {{"-d", "--sort=random", "in.txt"}, "", "", usage_error("invalid ORDER 'random' for --sort"), 2},
      {{"-d", "--sort=Alpha", "in.txt"}, "", "", usage_error("invalid ORDER 'Alpha' for --sort"), 2},
      {{"-d", "--sort"}, "", "", usage_error("option '--sort' requires an argument"), 2},
      {{"-d", "--format=xml", "in.txt"}, "", "", usage_error("invalid FORMAT 'xml' for --format"), 2},
      {{"-d", "--format=", "in.txt"}, "", "", usage_error("invalid FORMAT '' for --format"), 2},
      {{"-d", "--top=-1", "in.txt"}, "", "", usage_error("invalid number '-1' for --top"), 2},
      {{"-d", "--top=ten", "in.txt"}, "", "", usage_error("invalid number 'ten' for --top"), 2},
      {{"-d", "--top=1.5", "in.txt"}, "", "", usage_error("invalid number '1.5' for --top"), 2},
      {{"-d", "--top=", "in.txt"}, "", "", usage_error("invalid number '' for --top"), 2},
      {{"-d", "--min-count=-2", "in.txt"}, "", "", usage_error("invalid number '-2' for --min-count"), 2},
      {{"-d", "--min-count", "x", "in.txt"}, "", "", usage_error("invalid number 'x' for --min-count"), 2},
      {{"-w", "-d", "in.txt"}, "", "", usage_error("only one of -w/-s, -r, -d, --chars, --summary and --html may be given"), 2},
      {{"-s", "--report", "in.txt"}, "", "", usage_error("only one of -w/-s, -r, -d, --chars, --summary and --html may be given"), 2},
      {{"-rd", "in.txt"}, "", "", usage_error("only one of -w/-s, -r, -d, --chars, --summary and --html may be given"), 2},
      {{"--sort=alpha", "-w", "in.txt"}, "", "", usage_error("option '--sort' needs -d or --chars"), 2},
      {{"-w", "--format=tsv", "in.txt"}, "", "", usage_error("option '--format' needs -d, -r, --chars or --summary"), 2},
      {{"-w", "--top=1", "in.txt"}, "", "", usage_error("option '--top' needs -d or --chars"), 2},
      {{"--sort=alpha", "in.txt"}, "", "", usage_error("option '--sort' needs -d or --chars"), 2},
      {{"-d", "in.txt", "-o"}, "", "", usage_error("option '-o' requires an argument"), 2},
      {{"-d", "in.txt", "--output"}, "", "", usage_error("option '--output' requires an argument"), 2},
      {{"-d", "--output=", "in.txt"}, "", "", usage_error("the output file's name is empty"), 2},
      {{"-d", "-o", "", "in.txt"}, "", "", usage_error("the output file's name is empty"), 2},
  };
  expect_each(cases, [&](const Case& c) {
    if (!c.written_file.empty()) std::filesystem::remove(work / c.written_file);
    // Nothing else is written: every input as it was, and no file beside them.
    for (const auto& [name, bytes] : files) EXPECT_EQ(work.read(name), bytes) << name;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(work.path())) ++entries;
    EXPECT_EQ(entries, files.size());
  });
}

// A long option may be shortened to any prefix that names it alone, as
// getopt_long allows; one that names several is refused with them all named.
TEST_F(CommandLine, LongOptionsMayBeShortenedWhereTheyNameOneOption) {
  work.write("in.txt", IN_TXT);
  const std::vector<Case> cases = {
      {{"--dict", "--form=tsv", "in.txt"}, "", TSV_IN, "", 0},
      {{"--dict", "--fo", "tsv", "--so=alpha", "in.txt"}, "",
       tsv_of(in_order({"\"quoted\"", "a", "and", "cat", "dog", "saw", "the", "word", "x\ry"})), "", 0},
      {{"--w", "--se", "in.txt"}, "", "12  2 in.txt\n", "", 0},
      {{"--wo", "--o=out.txt", "in.txt"}, "", "", "", 0, "out.txt", "12 in.txt\n"},
      {{"--rep", "in.txt"}, "", reference::report_of(reference::text_as_read(IN_TXT, true)), "", 0},
      {{"--r", "in.txt"}, "", "", usage_error("option '--r' is ambiguous; possibilities: '--report' '--range'"), 2},
      {{"--versio"}, "", VERSION_LINES, "", 0},
      {{"-w", "--v", "in.txt"}, "", VERSION_LINES, "", 0},
      {{"-d", "--s=alpha", "in.txt"}, "", "",
       usage_error("option '--s' is ambiguous; possibilities: '--sentences' '--summary' '--sort' '--stop-words'"), 2},
      {{"--s", "in.txt"}, "", "", usage_error("option '--s' is ambiguous; possibilities: '--sentences' '--summary' '--sort' '--stop-words'"), 2},
      {{"-d", "--", "--dict"}, "", "", cannot_open("--dict", "No such file or directory"), 1},
      {{"--words=1", "in.txt"}, "", "", usage_error("option '--words' doesn't allow an argument"), 2},
      {{"--wor=1", "in.txt"}, "", "", usage_error("option '--words' doesn't allow an argument"), 2},
      {{"-d", "--so"}, "", "", usage_error("option '--sort' requires an argument"), 2},
      {{"--so=alpha", "-w", "in.txt"}, "", "", usage_error("option '--sort' needs -d or --chars"), 2},
      {{"--dictionaryx", "in.txt"}, "", "", usage_error("unrecognized option '--dictionaryx'"), 2},
  };
  expect_each(cases);
}

// --top and --min-count take a number of any length: one larger than any
// count keeps every entry, or none.
TEST_F(CommandLine, CountsOfAnyLengthAreLargerThanEveryCount) {
  work.write("in.txt", IN_TXT);
  const std::string huge = "18446744073709551616" + std::string(40, '9');
  const std::vector<Case> cases = {
      {{"-d", "--format=tsv", "--top=18446744073709551616", "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format=tsv", "--top=" + huge, "in.txt"}, "", TSV_IN, "", 0},
      {{"-d", "--format=tsv", "--top=0000000000000000000000000002", "in.txt"}, "", "3\tthe\n2\tcat\n", "", 0},
      {{"-d", "--format=tsv", "--min-count=" + huge, "in.txt"}, "", "", "", 0},
      {{"-d", "--format=tsv", "--min-count=00000000000000000000000000000000002", "in.txt"}, "", "3\tthe\n2\tcat\n",
       "", 0},
      {{"-d", "--top=" + huge + "x", "in.txt"}, "", "", usage_error("invalid number '" + huge + "x' for --top"), 2},
  };
  expect_each(cases);
}

// What a line carries is never lost: a word's control bytes and backslashes
// in TSV, and a count line's name with control bytes in it, are written with
// C's escapes; a name echoed in a message is quoted when it holds a control
// byte, so that it cannot drive the terminal.
TEST_F(CommandLine, OutputsAndMessagesEscapeTheControlBytesTheyCarry) {
  const std::string text = "word word\r tab\x01x word\r\r\n a\x1bZred\n";
  work.write("in.txt", text);
  std::vector<Case> cases = {
      {{"-d", "--format=tsv", "in.txt"}, "", "1\tword\n2\tword\\r\n1\ttab\\x01x\n1\ta\\x1bzred\n", "", 0},
      {{"-d", "--format=tsv", "--sort=alpha", "-"}, text,
       "1\ta\\x1bzred\n1\ttab\\x01x\n1\tword\n2\tword\\r\n", "", 0},
      {{"-w", "no\x1b]0;x\x07.txt"}, "", "", cannot_open("'no\\033]0;x\\007.txt'", "No such file or directory"), 1},
      {{"-w", "it's\r"}, "", "", cannot_open("'it\\'s\\r'", "No such file or directory"), 1},
      {{"-w", "plain 'name'"}, "", "", cannot_open("plain 'name'", "No such file or directory"), 1},
      {{"--x\x1b[2J"}, "", "", usage_error("unrecognized option '--x\\x1b[2J'"), 2},
  };
  // Windows allows no control byte in a file's name.
  if (!program_is_foreign()) {
    work.write("a\tb\x1b.txt", "one two\n");
    cases.push_back({{"-w", "a\tb\x1b.txt"}, "", "2 a\\tb\\x1b.txt\n", "", 0});
    cases.push_back({{"-w", "in.txt", "a\tb\x1b.txt"}, "", "5 in.txt\n2 a\\tb\\x1b.txt\n7 total\n", "", 0});
  }
  expect_each(cases);
}

// As `textan -d big.txt | head -1`: the program ends at once and says
// nothing. A POSIX build ends by SIGPIPE even when it was started with
// SIGPIPE ignored, as this test process ignores it and its children inherit
// that; Windows has no SIGPIPE, and its build ends with the same status.
TEST_F(CommandLine, AReaderThatGoesAwayEndsTheProgramQuietly) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big += "word" + std::to_string(i) + " ";
  work.write("big.txt", big);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-d", "--format=tsv", "big.txt"}, std::vector<std::string>{"-d", "big.txt"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors(std::tmpfile(), std::fclose);
    ASSERT_NE(errors, nullptr);
    RunningProgram program(work.path(), arguments, errors.get());
    ASSERT_TRUE(program.started());
    program.close_input();
    ASSERT_TRUE(program.wait_for("\n"));
    program.close_output();
    EXPECT_EQ(program.finish(), 128 + SIGPIPE);
    std::string said(static_cast<std::size_t>(std::ftell(errors.get())), '\0');
    std::rewind(errors.get());
    said.resize(std::fread(said.data(), 1, said.size(), errors.get()));
    expect_errors(said, "");
  }
}

// ---- the menu and the command line on the same text ----

// Words in Cyrillic capitals and small letters, ties of every count, a word
// with a CR and one in quotes; in UTF-8 after a byte-order mark, and in
// Windows-1251.
const std::string BODY =
    "Котка и куче. Кучето гони котката!\r\nА котка, КОТКА: и Куче? The cat, the CAT \"x\ry\" и\n\nкраи";

// The Windows-1251 bytes of a UTF-8 text of ASCII and А-я.
std::string windows_1251_of(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += utf8[i];
      continue;
    }
    const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    out += static_cast<char>(0xC0 + (code - 0x410));
  }
  return out;
}

// The UTF-8 of a Windows-1251 text of ASCII and А-я.
std::string utf8_of_1251(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out += b < 0x80 ? std::string(1, c) : utf8_of(static_cast<char32_t>(0x410 + (b - 0xC0)));
  }
  return out;
}

struct Encoded {
  const char* name;
  std::string text;
};

const std::vector<Encoded> ENCODED = {
    {"UTF-8", "\xEF\xBB\xBF" + BODY},
    {"Windows-1251", windows_1251_of(BODY)},
};

// The number after `label` in the menu's output.
std::string number_after(const std::string& output, const std::string& label) {
  const std::size_t at = output.find(label);
  if (at == std::string::npos) return "(none)";
  return output.substr(at + label.size(), output.find('\n', at) - at - label.size());
}

TEST_F(CommandLine, TheMenuAndTheCommandLineGiveTheSameBytes) {
  // Each save follows one more sort; the command line repeats --sort as the
  // menu repeats its commands.
  const std::vector<std::pair<std::string, std::string>> sorts = {
      {"7\n1\n", "--sort=alpha"}, {"7\n2\n", "--sort=alpha-desc"}, {"8\n1\n", "--sort=count"},
      {"8\n2\n", "--sort=count-desc"}, {"7\n1\n", "--sort=alpha"}, {"8\n2\n", "--sort=count-desc"},
  };
  for (const Encoded& encoded : ENCODED) {
    SCOPED_TRACE(encoded.name);
    work.write("in.txt", encoded.text);
    std::string session = "1\n2\nin.txt\n3\n4\n2\n5\n6\nd0.txt\n";
    for (std::size_t i = 0; i < sorts.size(); ++i) session += sorts[i].first + "6\nd" + std::to_string(i + 1) + ".txt\n";
    const ProgramResult menu = run_program(work.path(), session + "9\n");
    ASSERT_EQ(menu.exit_status, 0);

    EXPECT_EQ(run_with_arguments(work.path(), {"-w", "in.txt"}, "").output,
              number_after(menu.output, "Dumite sa ") + " in.txt\n");
    EXPECT_EQ(run_with_arguments(work.path(), {"-s", "in.txt"}, "").output,
              number_after(menu.output, "Izrecheniqta sa ") + " in.txt\n");
    const std::optional<std::string> report = read_file(report_path(work));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(run_with_arguments(work.path(), {"-r", "in.txt"}, "").output, *report);

    std::vector<std::string> arguments = {"-d", "--format=file"};
    for (std::size_t i = 0; i <= sorts.size(); ++i) {
      SCOPED_TRACE(testing::PrintToString(arguments));
      if (i > 0) arguments.push_back(sorts[i - 1].second);
      std::vector<std::string> with_file = arguments;
      with_file.push_back("in.txt");
      const std::optional<std::string> saved = work.read("d" + std::to_string(i) + ".txt");
      ASSERT_TRUE(saved.has_value());
      const CommandLineResult result = run_with_arguments(work.path(), with_file, "");
      EXPECT_EQ(result.output, *saved);
      EXPECT_EQ(result.exit_status, 0);
    }
  }
}

// ---- the CSV and the JSON, read back ----

// Runs `script` with python3 on `file` in the scratch directory; what it
// prints, or nothing when it failed.
std::optional<std::string> python(const ScratchDir& work, const std::string& script, const std::string& file) {
  work.write("read.py", script);
  const std::string command = "cd '" + work.path() + "' && python3 read.py " + file + " > read.out";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return work.read("read.out");
}

// "count hex-of-the-word's-bytes" lines, the words as `encode` gives them.
template <typename Encode>
std::string entries_as_lines(const Entries& entries, Encode encode) {
  std::string lines;
  static constexpr char HEX[] = "0123456789abcdef";
  for (const auto& [word, count] : entries) {
    lines += std::to_string(count) + " ";
    for (char c : encode(word)) {
      lines += HEX[static_cast<unsigned char>(c) >> 4];
      lines += HEX[c & 0xF];
    }
    lines += "\n";
  }
  return lines;
}

TEST_F(CommandLine, TheCsvAndTheJsonReadBackWithTheirReaders) {
  if (std::system("python3 -c 'import csv, json' > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is missing: the CSV and JSON readers are not run";
  }
  const std::string read_json =
      "import json, sys\n"
      "for entry in json.load(open(sys.argv[1], encoding='utf-8')):\n"
      "    assert sorted(entry) == ['count', 'word'] and type(entry['count']) is int\n"
      "    print(entry['count'], entry['word'].encode('utf-8', 'surrogateescape').hex())\n";
  // In UTF-8, its stray bytes handed back as they were.
  const std::string read_csv =
      "import csv, sys\n"
      "rows = csv.reader(open(sys.argv[1], newline='', encoding='utf-8', errors='surrogateescape'), strict=True)\n"
      "assert next(rows) == ['word', 'count']\n"
      "for word, count in rows:\n"
      "    print(int(count), word.encode('utf-8', 'surrogateescape').hex())\n";
  std::vector<Encoded> texts = ENCODED;
  texts.push_back({"the table's text", IN_TXT});
  for (const Encoded& encoded : texts) {
    SCOPED_TRACE(encoded.name);
    work.write("in.txt", encoded.text);
    const Entries entries = reference::dictionary_of(reference::text_as_read(encoded.text, true));
    const bool utf8 = reference::is_utf8(encoded.text);
    const auto in_utf8 = [utf8](const std::string& word) { return utf8 ? word : utf8_of_1251(word); };
    for (const auto& [format, script, expected] :
         {std::tuple{"--format=json", read_json, entries_as_lines(entries, in_utf8)},
          std::tuple{"--format=csv", read_csv, entries_as_lines(entries, in_utf8)}}) {
      SCOPED_TRACE(format);
      const CommandLineResult result = run_with_arguments(work.path(), {"-d", format, "in.txt"}, "");
      ASSERT_EQ(result.exit_status, 0);
      work.write("out", result.output);
      EXPECT_EQ(python(work, script, "out"), expected) << result.output;
    }
  }
}

}  // namespace

// Files and no analysis, as wc takes them: their summary, never the menu.
TEST_F(CommandLine, FilesAndNoAnalysisGiveTheirSummaryWithoutTheMenu) {
  const std::string header =
      "words types    ttr hapax sentences mean_word_length mean_sentence_length file\n";
  const std::string stdin_line = "    6     5 0.8333     4         1           2.1667               6.0000\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
    int exit_status;
  };
  const std::vector<Case> cases = {
      // Standard input, the menu's replies here, is the text.
      {{"-"}, header + stdin_line, "", 0},
      {{"--"}, header + stdin_line, "", 0},
      {{"book.txt"}, "", cannot_open("book.txt", NO_SUCH_FILE), 1},
      {{"9"}, "", cannot_open("9", NO_SUCH_FILE), 1},
      {{"a", "b"}, "", cannot_open("a", NO_SUCH_FILE) + cannot_open("b", NO_SUCH_FILE), 1},
      {{"--", "--help"}, "", cannot_open("--help", NO_SUCH_FILE), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    CommandLineResult result = run(c.arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.exit_status, c.exit_status);
    expect_errors(result.errors, c.errors);
  }
}
