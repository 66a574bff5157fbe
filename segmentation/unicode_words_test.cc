// The words, sentences and dictionary of --unicode: what a reader counts in
// sentences of four languages, the folding cases that a byte table gets
// wrong, Windows-1251 texts against the same texts in UTF-8, texts in
// pieces, failed allocations, and a real Bulgarian text against a reading in
// Python that knows nothing of ICU.
#include "segmentation/unicode_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"

using namespace std::string_literals;

namespace {

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// A dictionary's entries in their order, "word count" joined by "|".
std::string entries_of(const Dictionary& d) {
  std::string out;
  for (std::size_t i = 0; i < d.size; ++i) {
    if (i > 0) out += '|';
    out += d.words[i] + " "s + std::to_string(d.counts[i]);
  }
  return out;
}

struct Reading {
  std::uint64_t words = 0;
  std::uint64_t sentences = 0;
  std::string entries;
};

Reading read_text(const std::string& text, UnicodeEncoding encoding) {
  Reading r;
  EXPECT_EQ(unicode_count_words(bytes_of(text), text.size(), encoding, &r.words), UNICODE_DONE);
  EXPECT_EQ(unicode_count_sentences(bytes_of(text), text.size(), encoding, &r.sentences), UNICODE_DONE);
  Dictionary d;
  EXPECT_EQ(unicode_build_dictionary(bytes_of(text), text.size(), encoding, d), UNICODE_DONE);
  r.entries = entries_of(d);
  return r;
}

class UnicodeWords : public testing::Test {
 protected:
  void SetUp() override {
    if (!unicode_available()) GTEST_SKIP() << "built without ICU (Debian: libicu-dev): there is no --unicode";
  }
};

// ---- What a reader counts --------------------------------------------------

struct ReaderCase {
  const char* what;
  std::string text;
  std::uint64_t words;
  std::uint64_t sentences;
  std::string entries;
};

TEST_F(UnicodeWords, CountsTheWordsAndSentencesAReaderSees) {
  const ReaderCase cases[] = {
      // The Unicode rules end no sentence at the ellipsis "…", and a dash
      // after „Кога?“ goes on with the same sentence: three sentences to a
      // reader, two by the rules.
      {"Bulgarian: dashes, typographic quotes, an ellipsis",
       "Той каза — „Да“. После замълча… Тя попита: „Кога?“ – и излезе.", 10, 2,
       "той 1|каза 1|да 1|после 1|замълча 1|тя 1|попита 1|кога 1|и 1|излезе 1"},
      {"Bulgarian: an e-mail address and a telephone number",
       "Имейлът е ivan.petrov@example.bg, а телефонът — 02 987 65 43.", 9, 1,
       "имейлът 1|е 1|ivan.petrov@example.bg 1|а 1|телефонът 1|02 1|987 1|65 1|43 1"},
      {"Bulgarian: an abbreviation before a small letter, a decimal comma, a hyphen",
       "В 2024 г. цената беше 1 234,50 лв. Сега е по-висока!", 12, 2,
       "в 1|2024 1|г 1|цената 1|беше 1|1 1|234,50 1|лв 1|сега 1|е 1|по 1|висока 1"},
      {"English: apostrophes, a decimal point, p.m.", "Don't stop—it's 3.14 p.m., isn't it? Yes.", 8, 2,
       "don't 1|stop 1|it's 1|3.14 1|p.m 1|isn't 1|it 1|yes 1"},
      {"English: e-mail, an address, an ellipsis before a small letter",
       "E-mail me at john.doe@example.com... or call 555-1234!", 9, 1,
       "e 1|mail 1|me 1|at 1|john.doe@example.com 1|or 1|call 1|555 1|1234 1"},
      {"English: quotes, an ellipsis before a capital, ?!", "He said \"Stop.\" Then he left... Really?! Yes.", 8, 4,
       "he 2|said 1|stop 1|then 1|left 1|really 1|yes 1"},
      {"English: a number in brackets", "Chapter 1. The boy (aged 12) ran. He won.", 9, 3,
       "chapter 1|1 1|the 1|boy 1|aged 1|12 1|ran 1|he 1|won 1"},
      {"Greek", "Η Αθήνα είναι όμορφη. Ναι, πολύ!", 6, 2, "η 1|αθήνα 1|είναι 1|όμορφη 1|ναι 1|πολύ 1"},
      {"Russian: guillemets and direct speech", "Ёлка стоит в углу. «Какая красивая!» — сказала мама.", 8, 2,
       "ёлка 1|стоит 1|в 1|углу 1|какая 1|красивая 1|сказала 1|мама 1"},
      {"Japanese, split by ICU's dictionary", "日本語のテキスト。二文目です。", 7, 2,
       "日本語 1|の 1|テキスト 1|二 1|文 1|目 1|です 1"},
      // A single line end is a blank, an empty line ends a paragraph.
      {"lines wrapped in a paragraph, and an empty line", "First line\nsecond line\n\nA new paragraph", 7, 2,
       "first 1|line 2|second 1|a 1|new 1|paragraph 1"},
      {"a sentence wrapped over three lines", "This sentence is\nwrapped over\nthree lines. And\nthis one too.", 11,
       2, "this 2|sentence 1|is 1|wrapped 1|over 1|three 1|lines 1|and 1|one 1|too 1"},
      {"punctuation, blanks and connectors alone", "— … „“ ___ ... \n\t !?", 0, 0, ""},
      {"nothing", "", 0, 0, ""},
      {"a zero byte ends a word", "a\0b"s, 2, 1, "a 1|b 1"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Reading r = read_text(c.text, UNICODE_FROM_UTF8);
    EXPECT_EQ(r.words, c.words);
    EXPECT_EQ(r.sentences, c.sentences);
    EXPECT_EQ(r.entries, c.entries);
  }
}

// ---- Folding ---------------------------------------------------------------

struct FoldCase {
  const char* what;
  std::string text;
  std::string entries;
};

TEST_F(UnicodeWords, FoldsToNfcAndThenWithFullCaseFolding) {
  const FoldCase cases[] = {
      {"Ё in every case", "Ёлка ЁЛКА ёлка", "ёлка 3"},
      {"Greek final sigma and accents", "ΟΔΟΣ οδός Οδός ΟΔΌΣ", "οδοσ 1|οδόσ 3"},
      {"German sharp s", "Straße STRASSE strasse", "strasse 3"},
      {"a decomposed accent is composed", "Cafe\xCC\x81 CAF\xC3\x89", "café 2"},
      {"micro sign, mu and capital mu", "\xC2\xB5 \xCE\xBC \xCE\x9C", "μ 3"},
      {"dotted capital I keeps its dot", "\xC4\xB0stanbul ISTANBUL", "i\xCC\x87stanbul 1|istanbul 1"},
      {"ligatures unfold", "\xD6\x87 \xEF\xAC\x81le FILE", "եւ 1|file 2"},
      {"long words that share their first bytes",
       "Интернационализация ИНТЕРНАЦИОНАЛИЗАЦИЯТА интернационализацията",
       "интернационализация 1|интернационализацията 2"},
      // ICU reads an ill-formed byte as U+FFFD, which is no letter.
      {"an ill-formed byte splits a word", "Caf\xE9 au lait \xD0\xD0\xB0", "caf 1|au 1|lait 1|а 1"},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_text(c.text, UNICODE_FROM_UTF8).entries, c.entries);
  }
}

TEST_F(UnicodeWords, FoldsAWindows1251TextWithinWindows1251) {
  const FoldCase cases[] = {
      {"Ё, Е and ё", "\xA8\xEB\xEA\xE0 \xC5\xEB\xEA\xE0 \xB8\xEB\xEA\xE0", "\xB8\xEB\xEA\xE0 2|\xE5\xEB\xEA\xE0 1"},
      {"the Serbian, Macedonian and Ukrainian capitals",
       "\x80\x81\x8A\x8C\x8D\x8E\x8F \xA1\xA3\xA5\xAA\xAF\xB2\xBD \x90\x83\x9A\x9C\x9D\x9E\x9F \xA2\xBC\xB4\xBA\xBF\xB3\xBE",
       "\x90\x83\x9A\x9C\x9D\x9E\x9F 2|\xA2\xBC\xB4\xBA\xBF\xB3\xBE 2"},
      // The micro sign folds to the Greek mu, which Windows-1251 lacks.
      {"the micro sign stays", "\xB5 \xB5m \xB5M", "\xB5 1|\xB5m 2"},
      {"the undefined byte 0x98 splits a word", "\x80\x98\xC0", "\x90 1|\xE0 1"},
      {"quotes and dashes are no words", "\x84\xC4\xE0\x93 \x96 \x97 \x85 \xAB\xE4\xE0\xBB", "\xE4\xE0 2"},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_text(c.text, UNICODE_FROM_WINDOWS_1251).entries, c.entries);
  }
}

// ---- Windows-1251 and UTF-8 alike --------------------------------------------

class UnicodeFiles : public UnicodeWords {
 protected:
  void SetUp() override {
    UnicodeWords::SetUp();
    if (IsSkipped()) return;
    dir = std::filesystem::temp_directory_path() / ("textan_unicode_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Runs a shell command in the scratch folder; true when it succeeded.
  bool run(const std::string& command) const {
    return std::system(("cd '" + dir.string() + "' && " + command).c_str()) == 0;
  }
  // A text from Windows-1251 to UTF-8, converted by iconv.
  std::string utf8_by_iconv(const std::string& windows_1251) const {
    write("in", windows_1251);
    EXPECT_TRUE(run("iconv -f CP1251 -t UTF-8 in > out"));
    return read("out");
  }

  std::filesystem::path dir;
};

// Random texts of every Windows-1251 character but 0x98 (undefined) and the
// micro sign (see above), longer than the chunks in which ICU reads them:
// the same words, sentences and dictionary as the same text in UTF-8.
TEST_F(UnicodeFiles, ReadsAWindows1251TextAsTheSameTextInUtf8) {
  std::mt19937 random(20261215);
  std::string alphabet;
  for (int b = 1; b < 256; ++b) {
    if (b != 0x98 && b != 0xB5) alphabet += static_cast<char>(b);
  }
  const std::string common = "  \n.,!?ABCabc\xC0\xC1\xC2\xE0\xE1\xE2";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    while (text.size() < 20000) {
      const std::string& from = random() % 3 == 0 ? alphabet : common;
      text += from[random() % from.size()];
    }
    const Reading in_windows_1251 = read_text(text, UNICODE_FROM_WINDOWS_1251);
    const Reading in_utf8 = read_text(utf8_by_iconv(text), UNICODE_FROM_UTF8);
    EXPECT_GT(in_utf8.words, 1000u);
    EXPECT_EQ(in_windows_1251.words, in_utf8.words);
    EXPECT_EQ(in_windows_1251.sentences, in_utf8.sentences);
    EXPECT_EQ(utf8_by_iconv(in_windows_1251.entries), in_utf8.entries);
  }
}

// ---- A text in pieces --------------------------------------------------------

class PieceLimit {
 public:
  explicit PieceLimit(std::size_t limit) : saved_(unicode_piece_limit) { unicode_piece_limit = limit; }
  ~PieceLimit() { unicode_piece_limit = saved_; }

 private:
  std::size_t saved_;
};

// Pieces end after an empty line, where the sentence rules break anyway.
TEST_F(UnicodeWords, ReadsALongTextInPiecesThatEndAtEmptyLines) {
  std::string utf8;
  std::string windows_1251;
  for (int i = 0; i < 300; ++i) {
    utf8 += "Ёлка " + std::to_string(i) + " — „да“. ";
    windows_1251 += "\xA8\xEB\xEA\xE0 " + std::to_string(i) + " \x97 \x84\xE4\xE0\x93. ";
    if (i % 7 == 0) {
      utf8 += "Line\n\n";
      windows_1251 += "Line\n\n";
    }
  }
  const Reading whole_utf8 = read_text(utf8, UNICODE_FROM_UTF8);
  const Reading whole_windows_1251 = read_text(windows_1251, UNICODE_FROM_WINDOWS_1251);
  ASSERT_EQ(whole_utf8.words, 300u * 3 + 43);
  const PieceLimit limit(400);
  EXPECT_EQ(read_text(utf8, UNICODE_FROM_UTF8).entries, whole_utf8.entries);
  EXPECT_EQ(read_text(utf8, UNICODE_FROM_UTF8).words, whole_utf8.words);
  EXPECT_EQ(read_text(utf8, UNICODE_FROM_UTF8).sentences, whole_utf8.sentences);
  const Reading pieces_1251 = read_text(windows_1251, UNICODE_FROM_WINDOWS_1251);
  EXPECT_EQ(pieces_1251.entries, whole_windows_1251.entries);
  EXPECT_EQ(pieces_1251.words, whole_windows_1251.words);
  EXPECT_EQ(pieces_1251.sentences, whole_windows_1251.sentences);
}

// A line longer than a piece is cut between two characters, never inside one.
TEST_F(UnicodeWords, CutsALineLongerThanAPieceBetweenCharacters) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "жжж ";
  const PieceLimit limit(101);
  const Reading r = read_text(text, UNICODE_FROM_UTF8);
  EXPECT_GE(r.words, 200u);
  EXPECT_LE(r.words, 220u);
  EXPECT_EQ(r.entries.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
  for (std::size_t at = 0; (at = r.entries.find('|', at)) != std::string::npos; ++at) {
    const std::string rest = r.entries.substr(at + 1, 2);
    EXPECT_TRUE(rest == "\xD0\xB6") << r.entries;  // every entry is whole ж
  }
}

// ---- Failures ------------------------------------------------------------------

// On one thread, and on three with parts of a few lines each, where a
// failure on any thread or in the merge fails the whole.
TEST_F(UnicodeWords, ReleasesTheDictionaryWhenAnAllocationFails) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "Слово" + std::to_string(i) + " Straße" + (i % 3 == 0 ? "\n" : " ");
  Dictionary expected;
  ASSERT_EQ(unicode_build_dictionary(bytes_of(text), text.size(), UNICODE_FROM_UTF8, expected), UNICODE_DONE);
  const std::size_t saved_part_size = unicode_part_size;
  unicode_part_size = 64;
  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    for (long fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(fail_at);
      AllocationBudget budget{fail_at, 0};
      Dictionary d;
      const UnicodeStatus status =
          unicode_build_dictionary(bytes_of(text), text.size(), UNICODE_FROM_UTF8, d, &budget, jobs);
      if (status == UNICODE_DONE) {
        EXPECT_EQ(entries_of(d), entries_of(expected));
        EXPECT_GT(fail_at, 150);
        break;
      }
      ASSERT_EQ(status, UNICODE_NO_MEMORY);
      EXPECT_EQ(d.words, nullptr);
      EXPECT_EQ(d.counts, nullptr);
      EXPECT_EQ(d.size, 0u);
    }
  }
  unicode_part_size = saved_part_size;
}

// ---- A real text -----------------------------------------------------------------

// The hunspell-bg word list as running text (bench/bulgarian_text.sh, every
// word once, 1.5 MB in UTF-8), against tests/unicode_reading.py: Python
// splitting at every character that is not a letter or a digit and folding
// with NFC and str.casefold(), without ICU. Its Windows-1251 twin gives the
// same dictionary, converted.
TEST_F(UnicodeFiles, ReadsTheBulgarianWordListAsPythonDoes) {
  const char* list = std::getenv("HUNSPELL_BG_DIC");
  if (!std::ifstream(list != nullptr ? list : "/usr/share/hunspell/bg_BG.dic")) {
    GTEST_SKIP() << "no Bulgarian word list: install the Debian package hunspell-bg";
  }
  if (!run("python3 --version > /dev/null 2>&1")) GTEST_SKIP() << "no python3 to read the text independently";
  ASSERT_TRUE(run("bash '" TEXTAN_SOURCE_DIR "/bench/bulgarian_text.sh' utf8.txt utf8"));
  ASSERT_TRUE(run("bash '" TEXTAN_SOURCE_DIR "/bench/bulgarian_text.sh' cp1251.txt cp1251"));
  ASSERT_TRUE(run("python3 '" TEXTAN_SOURCE_DIR "/tests/unicode_reading.py' utf8.txt utf-8 > python.txt"));
  const std::string utf8 = read("utf8.txt");
  const std::string windows_1251 = read("cp1251.txt");
  ASSERT_GT(utf8.size(), 1'000'000u);

  std::string expected = read("python.txt");
  for (char& c : expected) {
    if (c == '\t') c = ' ';
    if (c == '\n') c = '|';
  }
  if (!expected.empty()) expected.pop_back();
  const Reading in_utf8 = read_text(utf8, UNICODE_FROM_UTF8);
  EXPECT_GT(std::count(expected.begin(), expected.end(), '|'), 50'000);
  EXPECT_TRUE(in_utf8.entries == expected) << "the dictionaries differ; their sizes: " << in_utf8.entries.size()
                                           << " and " << expected.size();

  const Reading in_windows_1251 = read_text(windows_1251, UNICODE_FROM_WINDOWS_1251);
  EXPECT_EQ(in_windows_1251.words, in_utf8.words);
  EXPECT_EQ(in_windows_1251.sentences, in_utf8.sentences);
  EXPECT_TRUE(utf8_by_iconv(in_windows_1251.entries) == in_utf8.entries);
}

}  // namespace
