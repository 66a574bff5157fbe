// Texts in UTF-8 and in Windows-1251 through whole piped sessions: the
// counts, the character report and the dictionary in all five orders,
// compared byte for byte; the same text in either encoding gives the same
// dictionary, converted. The small texts are converted here with a table of
// the letters they use; the real text, the hunspell-bg word list, is made by
// bench/bulgarian_text.sh and its dictionaries converted with iconv. Both
// run against the Windows build under Wine too: the tools run beside the
// test, not beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pipe_test.h"
#include "reference.h"
#include "texts.h"
#include "utf8_of.h"

using namespace text;
using namespace std::string_literals;
using reference::Entries;

namespace {

// ---- Windows-1251 and UTF-8, for the characters of these texts ----

// The Windows-1251 bytes from 0x80 up that the texts use, with their code points.
const std::pair<unsigned char, char32_t> WINDOWS_1251[] = {
    {0x84, U'\u201E'}, {0x93, U'\u201C'}, {0x96, U'\u2013'}, {0xA8, U'\u0401'},
    {0xB8, U'\u0451'}, {0xB2, U'\u0406'}, {0xB3, U'\u0456'},
};

/// A Windows-1251 text in UTF-8 (an ASCII byte stays as it is).
std::string from_windows_1251(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b >= 0xC0) {
      out += utf8_of(0x410 + (b - 0xC0));  // А-Я, а-я
    } else {
      const auto* found = std::find_if(std::begin(WINDOWS_1251), std::end(WINDOWS_1251),
                                       [b](const auto& pair) { return pair.first == b; });
      EXPECT_NE(found, std::end(WINDOWS_1251)) << "no character for byte " << int{b};
      if (found != std::end(WINDOWS_1251)) out += utf8_of(found->second);
    }
  }
  return out;
}

/// A UTF-8 text of these characters in Windows-1251.
std::string to_windows_1251(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += text[i++];
      continue;
    }
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t code = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if (code >= 0x410 && code <= 0x44F) {
      out += static_cast<char>(0xC0 + (code - 0x410));
      continue;
    }
    const auto* found = std::find_if(std::begin(WINDOWS_1251), std::end(WINDOWS_1251),
                                     [code](const auto& pair) { return pair.second == code; });
    EXPECT_NE(found, std::end(WINDOWS_1251)) << "no byte for U+" << std::hex << static_cast<std::uint32_t>(code);
    if (found != std::end(WINDOWS_1251)) out += static_cast<char>(found->first);
  }
  return out;
}

const std::string MARK = "\xEF\xBB\xBF";

// ---- One whole session on a file ----

// The five dictionary files of a session, in the order the session saves them.
constexpr int ORDERS = 5;
constexpr int UNSORTED_FILE = 0;
const char* const SAVED_AS[ORDERS] = {"u.txt", "a.txt", "d.txt", "c.txt", "e.txt"};
const char* const ORDER_LINES[ORDERS] = {
    "<nesortiran>",
    "<sortiran po vyzhodqsht azbuchen red>",
    "<sortiran po nizhodqsht azbuchen red>",
    "<sortiran po broi na sreshtane na dumata vyv vyzhodqsht>",
    "<sortiran po broi na sreshtane na dumata v nizhodqsht>",
};

// The report, the counts, then the dictionary built, saved, and sorted and
// saved in each order: alphabetically up and down, then by count up and down.
const std::string SESSION =
    "1\n2\nt.txt\n2\n3\n4\n5\n6\nu.txt\n7\n1\n6\na.txt\n7\n2\n6\nd.txt\n8\n1\n6\nc.txt\n8\n2\n6\ne.txt\n9\n";

std::string session_screen(std::uint64_t words, std::uint64_t sentences) {
  const std::string saved = ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU;
  return FILE_CHOSEN + MAIN_MENU +                                          // 2
         MAIN_MENU + "Dumite sa " + std::to_string(words) + "\n" +             // 3
         MAIN_MENU + "Izrecheniqta sa " + std::to_string(sentences) + "\n" +   // 4
         MAIN_MENU + BUILT +                                                   // 5
         MAIN_MENU + saved +                                                   // 6
         ALPHA_MENU + SORTED_ALPHA_ASCENDING + MAIN_MENU + saved +             // 7 1 6
         ALPHA_MENU + SORTED_ALPHA_DESCENDING + MAIN_MENU + saved +            // 7 2 6
         COUNT_MENU + SORTED_COUNT_ASCENDING + MAIN_MENU + saved +             // 8 1 6
         COUNT_MENU + SORTED_COUNT_DESCENDING + MAIN_MENU + saved + FAREWELL;  // 8 2 6 9
}

// The files of the session, from the entries in the order of first
// occurrence: each sort starts from the order the one before left, and keeps
// the order of equal counts.
std::array<std::string, ORDERS> session_files(const Entries& unsorted) {
  std::array<Entries, ORDERS> orders;
  orders[0] = unsorted;
  orders[1] = unsorted;
  std::sort(orders[1].begin(), orders[1].end());
  orders[2] = orders[1];
  std::reverse(orders[2].begin(), orders[2].end());
  orders[3] = orders[2];
  std::stable_sort(orders[3].begin(), orders[3].end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  orders[4] = orders[3];
  std::stable_sort(orders[4].begin(), orders[4].end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::array<std::string, ORDERS> files;
  for (int i = 0; i < ORDERS; ++i) files[i] = reference::dictionary_file("t.txt", ORDER_LINES[i], orders[i]);
  return files;
}

/// Where two texts of lines first differ, shown briefly: a dictionary file
/// of a real text has tens of thousands of lines, too many to print whole.
testing::AssertionResult same_lines(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t line_start = 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()) && actual[i] == expected[i]; ++i) {
    if (actual[i] == '\n') {
      line_start = i + 1;
      ++line;
    }
  }
  auto line_of = [line_start](const std::string& text) {
    return line_start < text.size() ? text.substr(line_start, text.find('\n', line_start) - line_start) : "<the end>";
  };
  return testing::AssertionFailure() << "of " << actual.size() << " and " << expected.size()
                                     << " bytes, first different at line " << line << ":\n  "
                                     << testing::PrintToString(line_of(actual)) << "\ninstead of\n  "
                                     << testing::PrintToString(line_of(expected));
}

/// The same for lists of entries.
testing::AssertionResult same_entries(const Entries& actual, const Entries& expected) {
  auto line = [](const Entries& entries) {
    std::string lines;
    for (const auto& [word, count] : entries) lines += word + " " + std::to_string(count) + "\n";
    return lines;
  };
  return same_lines(line(actual), line(expected));
}

/// The entries of a dictionary file, in its order.
Entries entries_in(const std::string& file) {
  Entries entries;
  std::size_t line = file.find("\r\n", file.find("\r\n") + 2) + 2;  // past the source's and the order's lines
  for (std::size_t end; (end = file.find("\r\n", line)) != std::string::npos; line = end + 2) {
    const std::size_t word = file.find("\t   ", line) + 4;
    const std::size_t count = file.rfind("   ", end) + 3;
    if (word < 4 || word > end || count < 3 || count <= word) break;  // "V rechnika ne sa zapisani dumi"
    entries.emplace_back(file.substr(word, count - 3 - word), std::stoll(file.substr(count, end - count)));
  }
  return entries;
}

/// Whether a word of a UTF-8 text takes the same place among others in
/// either encoding: ASCII and а-я, whose bytes are in the same order in
/// Windows-1251 (0xE0-0xFF) as in UTF-8 (U+0430-U+044F). Not so Ё, ё, І, і,
/// the quotation marks and the dash: in Windows-1251 all of them come before
/// а (0x84-0xB8); in UTF-8 ё and і come after я, and „, “ and – after every
/// letter.
bool sorts_alike(const std::string& word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto b = static_cast<unsigned char>(word[i]);
    if (b < 0x80) continue;
    if (i + 1 == word.size()) return false;
    const auto next = static_cast<unsigned char>(word[++i]);
    if (!((b == 0xD0 && next >= 0xB0) || (b == 0xD1 && next <= 0x8F))) return false;
  }
  return true;
}

/// The same dictionary file made from a text in Windows-1251 and from the
/// text converted to UTF-8: the same source and order lines, the same entries
/// with the same counts, in the order of first occurrence exactly the same
/// file; in a sorted order, the entries that sort alike in the same order,
/// and the others where the bytes of their own encoding put them.
/// `converted` is the file from the Windows-1251 text, converted to UTF-8.
void expect_same_dictionary(const std::string& converted, const std::string& utf8_file, int order) {
  if (order == UNSORTED_FILE) {
    EXPECT_TRUE(same_lines(converted, utf8_file));
    return;
  }
  auto header = [](const std::string& file) { return file.substr(0, file.find("\r\n", file.find("\r\n") + 2)); };
  EXPECT_EQ(header(converted), header(utf8_file));
  Entries from_windows_1251_text = entries_in(converted);
  Entries from_utf8_text = entries_in(utf8_file);
  const auto lines = static_cast<std::size_t>(std::count(utf8_file.begin(), utf8_file.end(), '\n'));
  EXPECT_EQ(from_utf8_text.size(), from_utf8_text.empty() ? 0 : lines - 2) << "an entry was not read";
  auto alike_only = [](Entries entries) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return !sorts_alike(e.first); }),
                  entries.end());
    return entries;
  };
  EXPECT_TRUE(same_entries(alike_only(from_windows_1251_text), alike_only(from_utf8_text)))
      << "in the order of " << ORDER_LINES[order];
  std::sort(from_windows_1251_text.begin(), from_windows_1251_text.end());
  std::sort(from_utf8_text.begin(), from_utf8_text.end());
  EXPECT_TRUE(same_entries(from_windows_1251_text, from_utf8_text)) << "the entries of " << ORDER_LINES[order];
}

struct Outcome {
  std::string screen;
  std::string report;
  std::array<std::string, ORDERS> files;
};

class PipeEncoding : public PipeTest {
 protected:
  // The whole session on a file holding `raw`.
  Outcome session_on(const std::string& raw) {
    work.write("t.txt", raw);
    Outcome outcome;
    outcome.screen = run(SESSION);
    outcome.report = read_file(report_path(work)).value_or("<none>");
    for (int i = 0; i < ORDERS; ++i) outcome.files[i] = work.read(SAVED_AS[i]).value_or("<none>");
    return outcome;
  }

  // The session on `raw` against the plain reading of the same text.
  Outcome expect_plain_session(const std::string& raw) {
    const std::string text = reference::file_text(raw);
    Outcome outcome = session_on(raw);
    EXPECT_EQ(outcome.screen, session_screen(reference::count_words(text), reference::count_sentences(text)));
    EXPECT_TRUE(same_lines(outcome.report, reference::report_of(reference::report_text(raw, true))));
    const std::array<std::string, ORDERS> files = session_files(reference::dictionary_of(text));
    for (int i = 0; i < ORDERS; ++i) EXPECT_TRUE(same_lines(outcome.files[i], files[i])) << SAVED_AS[i];
    return outcome;
  }
};

// ---- The same texts in both encodings ----

// Texts of Windows-1251 characters, written here in UTF-8; some of them with
// characters that the two encodings sort differently.
std::vector<std::string> texts_in_both_encodings() {
  std::vector<std::string> texts = {
      "Мир и МИР, мир. Дом",
      "Мир и МИР, мир. Дом\r\n",
      "Ёж, ёж и ЁЖ. Ябълка? ЯБЪЛКА! я",
      "„Дом“ и дом – „ДОМ“.\r\nКрай\n",
      "Аз съм Иван. Ти си ИВАН? Той е иван!\nIvan and IVAN.\n\nІ і.",
      "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдежзийклмнопрстуфхцчшщъыьэюя "
      "аБвГдЕжЗиЙкЛмНоПрСтУфХцЧшЩъЫьЭюЯ",
  };
  // A word longer than the scratch buffer's first 100 bytes, in both cases.
  std::string long_words;
  for (int i = 0; i < 120; ++i) long_words += "Я";
  long_words += " ";
  for (int i = 0; i < 120; ++i) long_words += "я";
  texts.push_back(long_words + ". Я я");
  // More than a hundred distinct words, each in three spellings: small
  // letters, a capital first, capitals.
  std::string many;
  for (char32_t n = 0; n < 300; ++n) {
    for (int spelling = 0; spelling < 3; ++spelling) {
      for (char32_t k = n, first = 1; first || k > 0; k /= 32, first = 0) {
        const bool capital = spelling == 2 || (spelling == 1 && first);
        many += utf8_of((capital ? 0x410 : 0x430) + k % 32);
      }
      many += n % 7 == 0 ? ". " : n % 11 == 0 ? "\r\n" : " ";
    }
  }
  texts.push_back(many);
  return texts;
}

TEST_F(PipeEncoding, TheSameTextInUtf8AndWindows1251GivesTheSameSessionConverted) {
  for (const std::string& utf8 : texts_in_both_encodings()) {
    SCOPED_TRACE(utf8.substr(0, 60));
    const std::string windows_1251 = to_windows_1251(utf8);
    ASSERT_EQ(from_windows_1251(windows_1251), utf8) << "the conversion is not exact";
    ASSERT_TRUE(reference::is_utf8(utf8));

    const Outcome in_utf8 = expect_plain_session(utf8);
    const Outcome with_mark = expect_plain_session(MARK + utf8);
    const Outcome in_windows_1251 = expect_plain_session(windows_1251);
    EXPECT_EQ(in_windows_1251.screen, in_utf8.screen);
    EXPECT_EQ(with_mark.screen, in_utf8.screen);
    for (int i = 0; i < ORDERS; ++i) {
      expect_same_dictionary(from_windows_1251(in_windows_1251.files[i]), in_utf8.files[i], i);
      EXPECT_TRUE(same_lines(with_mark.files[i], in_utf8.files[i])) << SAVED_AS[i];
    }
  }
}

// The example from the start, spelled out: one entry for the three spellings,
// and a dictionary file that is UTF-8.
TEST_F(PipeEncoding, Utf8CapitalsFoldIntoOneEntry) {
  const Outcome outcome = session_on("Мир и МИР, мир. Дом\n");
  EXPECT_EQ(outcome.screen, session_screen(5, 2));
  EXPECT_EQ(outcome.files[0],
            "< t.txt >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   мир   3\r\n"
            "No.2\t   и   1\r\n"
            "No.3\t   дом   1\r\n");
  EXPECT_EQ(entries_in(outcome.files[0]), (Entries{{"мир", 3}, {"и", 1}, {"дом", 1}}));
  EXPECT_EQ(outcome.files[1],
            "< t.txt >\r\n"
            "<sortiran po vyzhodqsht azbuchen red>\r\n"
            "No.1\t   дом   1\r\n"
            "No.2\t   и   1\r\n"
            "No.3\t   мир   3\r\n");
}

// Ё, Ѝ, І and the four-byte characters stay as they are beside А to Я,
// which fold; the sorts compare bytes, which in UTF-8 is the order of the
// code points.
TEST_F(PipeEncoding, YoAndIWithGraveStayBesideAToYa) {
  const Outcome outcome =
      expect_plain_session("Я я Ё ё Ѝ ѝ А а І і \U0001F600Я \U0001F600я \U00010348 \u0416\u20AC \u0436\u20AC");
  EXPECT_EQ(outcome.files[1],
            "< t.txt >\r\n"
            "<sortiran po vyzhodqsht azbuchen red>\r\n"
            "No.1\t   Ё   1\r\n"
            "No.2\t   І   1\r\n"
            "No.3\t   Ѝ   1\r\n"
            "No.4\t   а   2\r\n"
            "No.5\t   ж€   2\r\n"
            "No.6\t   я   2\r\n"
            "No.7\t   ё   1\r\n"
            "No.8\t   і   1\r\n"
            "No.9\t   ѝ   1\r\n"
            "No.10\t   \U00010348   1\r\n"
            "No.11\t   \U0001F600я   2\r\n");
}

// ---- The byte-order mark ----

TEST_F(PipeEncoding, AByteOrderMarkAtTheStartIsNoWordButIsInTheReport) {
  struct Case {
    const char* what;
    std::string raw;
    std::uint64_t words;
    std::uint64_t sentences;
    Entries entries;
  };
  const Case cases[] = {
      {"before UTF-8", MARK + "Дом, дом.\n", 2, 1, {{"дом", 2}}},
      {"alone", MARK, 0, 0, {}},
      {"then a line end", MARK + "\r\n", 0, 0, {}},
      {"then a full stop", MARK + ". a", 1, 1, {{"a", 1}}},
      {"before Windows-1251", MARK + "\xC4\xEE\xEC \xE4\xEE\xEC", 2, 1, {{"\xE4\xEE\xEC", 2}}},
      {"before ASCII", MARK + "Home home", 2, 1, {{"home", 2}}},
      {"twice: the second is a word", MARK + MARK, 1, 1, {{MARK, 1}}},
      {"not at the start: a word", "a " + MARK, 2, 1, {{"a", 1}, {MARK, 1}}},
      {"before the end of a file's text", MARK + "\x1A" + "after the end", 0, 0, {}},
      {"cut short: its bytes are a word", "\xEF\xBB \xD0\x94", 2, 1, {{"\xEF\xBB", 1}, {"\xF0\x94", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = expect_plain_session(c.raw);
    EXPECT_EQ(outcome.screen, session_screen(c.words, c.sentences));
    EXPECT_EQ(outcome.files[0], reference::dictionary_file("t.txt", ORDER_LINES[0], c.entries));
    if (c.raw.compare(0, 3, MARK) == 0) {
      EXPECT_NE(outcome.report.find("Simvolyt: \xEF  se sreshta "), std::string::npos) << "the report counts the mark";
    }
  }
}

// ---- Stray bytes ----

// A text is UTF-8 when its well-formed sequences outnumber its ill-formed
// bytes; there, an ill-formed byte is a word byte that is never folded.
struct StrayCase {
  const char* what;
  std::string raw;
  bool utf8;
  Entries entries;
};

// A UTF-8 text of about `size` bytes whose words meet the edges of the
// pieces and blocks the build reads, with a stray byte at each of `at`.
std::string long_text_with_strays(std::size_t size, const std::vector<std::size_t>& at) {
  std::string text;
  while (text.size() < size) text += "Мир дом МИР ";
  text.resize(size);
  for (auto place = at.rbegin(); place != at.rend(); ++place) text.insert(*place, "\xE9");
  return text;
}

std::vector<StrayCase> stray_cases() {
  const std::string mir = "мир";
  std::string every_letter;  // Windows-1251: А-Я, а-я, Ё, ё, each a word
  for (int b = 0xC0; b <= 0xFF; ++b) every_letter += std::string(1, static_cast<char>(b)) + " ";
  every_letter += "\xA8 \xB8";
  Entries every_letter_entries;
  for (int b = 0xE0; b <= 0xFF; ++b) every_letter_entries.emplace_back(std::string(1, static_cast<char>(b)), 2);
  every_letter_entries.emplace_back("\xA8", 1);
  every_letter_entries.emplace_back("\xB8", 1);
  return {
      {"the issue's example", "Аз съм тук. Caf\xE9.\n", true,
       {{"аз", 1}, {"съм", 1}, {"тук", 1}, {"caf\xE9", 1}}},
      {"one stray byte at the start", "\xE9 Мир МИР мир", true, {{"\xE9", 1}, {mir, 3}}},
      {"a few in the middle", "Мир \xFF\xFE МИР \xC0\x80 мир", true, {{mir, 3}, {"\xFF\xFE", 1}, {"\xC0\x80", 1}}},
      {"one at the end, a sequence cut short", "Мир МИР мир \xD0", true, {{mir, 3}, {"\xD0", 1}}},
      {"stray bytes inside words, never folded", "Мир\xC9 МИР\xE9 мир\xE9 CAF\xC9 caf\xE9", true,
       {{"мир\xC9", 1}, {"мир\xE9", 2}, {"caf\xC9", 1}, {"caf\xE9", 1}}},
      {"a lead cut short before a capital", "\xD0\xD0\x9C\xD0\xB8\xD1\x80 мир", true, {{"\xD0" + mir, 1}, {mir, 1}}},
      {"one fewer stray byte than letters", "Мир МИР мир " + std::string(8, '\xFF'), true,
       {{mir, 3}, {std::string(8, '\xFF'), 1}}},
      {"as many stray bytes as letters: Windows-1251", "Мир МИР мир " + std::string(9, '\xFF'), false,
       {{"\xF0\x9C\xF0\xB8\xF1\x80", 1}, {"\xF0\x9C\xF0\x98\xF0\xA0", 1}, {"\xF0\xBC\xF0\xB8\xF1\x80", 1},
        {std::string(9, '\xFF'), 1}}},
      {"Windows-1251, every letter", every_letter, false, every_letter_entries},
      {"Windows-1251, well-formed UTF-8 by accident in a few places",
       "\xCF\xC5\xD2\xDA\xD0\x93 \xEF\xE5\xF2\xFA\xF0\x93 \xC2\xA9 \xCC\xE8\xF0", false,
       {{"\xEF\xE5\xF2\xFA\xF0\x93", 2}, {"\xE2\xA9", 1}, {"\xEC\xE8\xF0", 1}}},
      {"ASCII alone", "Home, home", false, {{"home", 2}}},
  };
}

TEST_F(PipeEncoding, StrayBytesInTheMenu) {
  for (const StrayCase& c : stray_cases()) {
    SCOPED_TRACE(c.what);
    const std::string text = reference::file_text(c.raw);
    ASSERT_EQ(reference::is_utf8(text), c.utf8) << "the reference disagrees";
    ASSERT_EQ(reference::dictionary_of(text), c.entries) << "the reference disagrees";
    const Outcome outcome = expect_plain_session(c.raw);
    EXPECT_EQ(outcome.files[UNSORTED_FILE], reference::dictionary_file("t.txt", ORDER_LINES[0], c.entries));
  }
}

// Stray bytes at the edges of the build's pieces (4096 bytes) and of the
// reader's blocks (256 KiB), inside and between words, in a long text: the
// same words in UTF-8, and each stray byte a word byte.
TEST_F(PipeEncoding, StrayBytesAcrossPiecesAndBlocks) {
  const std::string raw = long_text_with_strays(
      300'000, {0, 4095, 4096, 8191, 8193, 12288, 100'000, 262'143, 262'144, 262'146, 299'999});
  const std::string text = reference::file_text(raw);
  ASSERT_TRUE(reference::is_utf8(text));
  const Outcome outcome = expect_plain_session(raw);
  const Entries entries = entries_in(outcome.files[UNSORTED_FILE]);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0].first, "\xE9мир");
}

// The command line reads each text once, as the menu does, and writes its
// words in UTF-8.
TEST_F(PipeEncoding, StrayBytesOnTheCommandLine) {
  for (const StrayCase& c : stray_cases()) {
    SCOPED_TRACE(c.what);
    work.write("t.txt", c.raw);
    std::string expected;
    // In UTF-8, whatever the text was.
    for (const auto& [word, count] : c.entries) {
      expected += std::to_string(count) + "\t" + (c.utf8 ? word : utf8_of_windows_1251(word)) + "\n";
    }
    CommandLineResult result = run_with_arguments(work.path(), {"-d", "--format=tsv", "t.txt"}, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, expected);
    result = run_with_arguments(work.path(), {"-d", "--format=tsv"}, c.raw);
    EXPECT_EQ(result.output, expected) << "from standard input";
  }
}

// A byte-order mark left out before a text counts for UTF-8 as a
// well-formed sequence, in the menu's build, in -d, --letters -d and
// --unicode -d alike: the mark and one well-formed sequence outvote one stray byte, and
// tie with two, which makes the text Windows-1251. The stray byte of a UTF-8
// text is the lone surrogate of its value in the JSON form, and no word for a
// reader.
TEST_F(PipeEncoding, AByteOrderMarkVotesForUtf8InEveryReading) {
  struct Case {
    const char* what;
    std::string raw;
    bool utf8;
    std::string json;          // -d --format=json
    std::string unicode_json;  // --unicode -d --format=json
  };
  const std::string a = "\xD0\xB0";              // а
  const std::string r_dje = "\xD1\x80\xD1\x92";  // рђ, D0 90 as Windows-1251
  const std::string i_short = "\xD0\xB9";        // й, E9 as Windows-1251
  auto json = [](const std::vector<std::pair<std::string, int>>& entries) {
    std::string out = "[\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out += "  {\"word\": \"" + entries[i].first + "\", \"count\": " + std::to_string(entries[i].second) + "}";
      out += i + 1 < entries.size() ? ",\n" : "\n";
    }
    return out + "]\n";
  };
  const Case cases[] = {
      {"the mark, D0 90 and one stray byte", MARK + "\xD0\x90 \xE9\n", true, json({{a, 1}, {"\\udce9", 1}}),
       json({{a, 1}})},
      {"the mark, D0 90 and two stray bytes apart", MARK + "\xD0\x90 \xE9 \xE9\n", false,
       json({{r_dje, 1}, {i_short, 2}}), json({{r_dje, 1}, {i_short, 2}})},
      {"the mark, D0 90 and two stray bytes in one word", MARK + "\xD0\x90 \xE9\xE9\n", false,
       json({{r_dje, 1}, {i_short + i_short, 1}}), json({{r_dje, 1}, {i_short + i_short, 1}})},
      {"no mark, D0 90 and one stray byte", "\xD0\x90 \xE9\n", false, json({{r_dje, 1}, {i_short, 1}}),
       json({{r_dje, 1}, {i_short, 1}})},
      {"the mark and D0 90", MARK + "\xD0\x90\n", true, json({{a, 1}}), json({{a, 1}})},
      {"the mark and one stray byte", MARK + "\xE9\n", false, json({{i_short, 1}}), json({{i_short, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = reference::file_text(c.raw);
    ASSERT_EQ(reference::is_utf8(text), c.utf8) << "the reference disagrees";
    const Outcome outcome = expect_plain_session(c.raw);
    EXPECT_EQ(outcome.files[UNSORTED_FILE],
              reference::dictionary_file("t.txt", ORDER_LINES[0], reference::dictionary_of(text)));
    const CommandLineResult plain = run_with_arguments(work.path(), {"-d", "--format=json", "t.txt"}, "");
    EXPECT_EQ(plain.exit_status, 0);
    EXPECT_EQ(plain.output, c.json);
    // The reader's rule decides alike, and takes the same words as ICU here.
    const CommandLineResult letters = run_with_arguments(work.path(), {"--letters", "-d", "--format=json", "t.txt"}, "");
    EXPECT_EQ(letters.exit_status, 0) << letters.errors;
    EXPECT_EQ(letters.output, c.unicode_json) << "--letters";
    // The concordance reads the first word in the same encoding: А, or the
    // Windows-1251 Рђ, which its JSON writes in UTF-8.
    if (c.raw.find("\xD0\x90") != std::string::npos) {
      const std::string sought = "--kwic=" + (c.utf8 ? a : r_dje);
      const CommandLineResult kwic = run_with_arguments(work.path(), {sought, "--format=json", "t.txt"}, "");
      EXPECT_EQ(kwic.exit_status, 0) << kwic.errors;
      const std::string word = c.utf8 ? "\xD0\x90" : "\xD0\xA0\xD1\x92";
      EXPECT_NE(kwic.output.find("\"word\": \"" + word + "\""), std::string::npos) << "--kwic: " << kwic.output;
    }
    const CommandLineResult unicode = run_with_arguments(work.path(), {"--unicode", "-d", "--format=json", "t.txt"}, "");
    if (unicode.exit_status == 2 && unicode.errors.find("ICU") != std::string::npos) {
      std::cout << "this build has no ICU and refuses --unicode: its reading is not compared\n";
      continue;
    }
    EXPECT_EQ(unicode.exit_status, 0) << unicode.errors;
    EXPECT_EQ(unicode.output, c.unicode_json);
  }
}

// A text that cannot be read twice, and is not UTF-8: a process
// substitution, named as the file c:\dev\fd\7. Its whole dictionary comes
// from the one read, however much text there is behind its first block.
TEST_F(PipeEncoding, AProcessSubstitutionIsReadOnce) {
  if (program_is_foreign()) GTEST_SKIP() << "a POSIX shell's process substitution";
  std::string windows_1251 = "\xC4\xCE\xCC \xE4\xEE\xEC\n";
  std::string long_text;
  for (int i = 0; i < 40'000; ++i) long_text += "\xC4\xEE\xEC " + std::to_string(i % 7) + "\n";
  for (const std::string& raw : {windows_1251, long_text}) {
    SCOPED_TRACE(raw.size());
    work.write("text", raw);
    const ProgramResult result =
        run_launched({"bash", "-c", "exec \"$@\" 7< <(cat text)", "bash"}, work.path(),
                     "1\n2\nc:\\dev\\fd\\7\n5\n6\nout.txt\n9\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.output.find(BUILT), std::string::npos) << result.output;
    EXPECT_EQ(work.read("out.txt"),
              reference::dictionary_file("c:\\dev\\fd\\7", ORDER_LINES[0],
                                         reference::dictionary_of(reference::file_text(raw))));
  }
}

// ---- UTF-16 ----

// A text in UTF-16, little- or big-endian after its mark.
std::string utf16_of(const std::u32string& text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&out, big_endian](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  for (char32_t c : text) {
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// Decoded, then read as the same text in UTF-8: CR LF is one line end, U+001A
// ends a file's text; a lone surrogate and an odd last byte are U+FFFD. The
// character report counts the file's own bytes.
TEST_F(PipeEncoding, Utf16TextsAreReadAsTheirUtf8) {
  struct Case {
    const char* what;
    std::u32string text;
    std::string odd_byte;  // after the units
    std::string as_utf8;
  };
  const Case cases[] = {
      {"Cyrillic, CR LF and a four-byte character", U"Мир и МИР,\r\nмир. Дом \U0001F600Я\r\n", "",
       "Мир и МИР,\nмир. Дом \U0001F600Я\n"},
      {"U+001A ends the text", U"Дом\r\nдом\x1A" U"after the end", "", "Дом\nдом"},
      {"a unit whose byte is 0x1A", U"\u041A\u1A00 \u0D0A", "", "\u041A\u1A00 \u0D0A"},
      {"lone surrogates", std::u32string(U"a") + char32_t{0xD800} + U"b " + char32_t{0xDC00} + U"c", "",
       "a\uFFFDb \uFFFDc"},
      {"a high surrogate at the end", std::u32string(U"дом ") + char32_t{0xDBFF}, "", "дом \uFFFD"},
      {"an odd last byte", U"дом Дом", "d", "дом Дом\uFFFD"},
      {"the mark alone", U"", "", ""},
  };
  for (bool big_endian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (big_endian ? ", big-endian" : ", little-endian"));
      const std::string raw = utf16_of(c.text, big_endian) + c.odd_byte;
      ASSERT_EQ(reference::file_text(raw), reference::text_as_read(MARK + c.as_utf8, true))
          << "the reference disagrees";
      const Outcome in_utf16 = expect_plain_session(raw);
      const Outcome in_utf8 = session_on(MARK + c.as_utf8);
      EXPECT_EQ(in_utf16.screen, in_utf8.screen);
      for (int i = 0; i < ORDERS; ++i) EXPECT_EQ(in_utf16.files[i], in_utf8.files[i]) << SAVED_AS[i];
      EXPECT_EQ(in_utf16.report, reference::report_of(reference::report_text(raw, true)));
      // The command line, from the file and from standard input.
      std::string expected;
      for (const auto& [word, count] : reference::dictionary_of(reference::file_text(raw))) {
        expected += std::to_string(count) + "\t" + word + "\n";
      }
      work.write("t.txt", raw);
      EXPECT_EQ(run_with_arguments(work.path(), {"-d", "--format=tsv", "t.txt"}, "").output, expected);
      // Standard input is no file: U+001A is a character like any other.
      const std::string typed = reference::text_as_read(reference::decoded_if_utf16(raw), false);
      std::string words = std::to_string(reference::count_words(typed));
      std::string sentences = std::to_string(reference::count_sentences(typed));
      const std::size_t width = std::max(words.size(), sentences.size());
      const std::string counts =
          std::string(width - words.size(), ' ') + words + " " + std::string(width - sentences.size(), ' ') + sentences + "\n";
      EXPECT_EQ(run_with_arguments(work.path(), {"-w", "-s"}, raw).output, counts) << "from standard input";
    }
  }
}

// The report of a UTF-16 file is a count of every byte of the file as it
// is, in the menu and on the command line: the byte 0x1A of a К (1A 04 in
// little-endian) or of a U+001A unit ends nothing, and no CR LF among the
// halves of the units is made one line end, not even the bytes 0D 0A of a
// single unit.
TEST_F(PipeEncoding, TheReportOfAUtf16FileCountsEveryByteOfIt) {
  const std::u32string texts[] = {
      U"К",
      U"Какво" U"след КРАЯ",
      U"ред\r\nКРАЙ\r\n",
      U"\r\n\x1A\r\n",
      U"\u0A0D\u0D0A",  // 0D 0A in little-endian, and in big-endian
  };
  for (bool big_endian : {false, true}) {
    for (const std::u32string& text : texts) {
      const std::string raw = utf16_of(text, big_endian);
      SCOPED_TRACE(testing::PrintToString(raw));
      const std::string every_byte = reference::report_of(raw);
      work.write("t.txt", raw);
      run("1\n2\nt.txt\n2\n9\n");
      EXPECT_EQ(read_file(report_path(work)), every_byte) << "command 2";
      const CommandLineResult from_file = run_with_arguments(work.path(), {"-r", "t.txt"}, "");
      EXPECT_EQ(from_file.exit_status, 0) << from_file.errors;
      EXPECT_EQ(from_file.output, every_byte) << "-r t.txt";
      EXPECT_EQ(run_with_arguments(work.path(), {"-r"}, raw).output, every_byte) << "-r from standard input";
    }
  }
}

// What follows the 0x1A that ends a file's text is no part of it, nor is a
// lone CR of a CR LF: such texts stay UTF-8.
TEST_F(PipeEncoding, BytesAfterTheEndOfAFilesTextDoNotSpoilIt) {
  for (const std::string& raw : {"Мир МИР мир\x1A\xFF\xC0\x80"s, "Мир\r\nМИР\r\nмир\r\n"s}) {
    SCOPED_TRACE(testing::PrintToString(raw));
    const Outcome outcome = expect_plain_session(raw);
    EXPECT_EQ(outcome.files[0], reference::dictionary_file("t.txt", ORDER_LINES[0], {{"мир", 3}}));
  }
}

// ---- Keyboard texts through a pipe ----

// A keyboard text through a pipe runs to the end of the input, so its
// dictionary cannot be saved in the same session; its counts and report show
// how it was read.
TEST_F(PipeEncoding, KeyboardTextsThroughAPipe) {
  struct Case {
    std::string input;  // after choosing the keyboard
    std::string shown;  // from the prompt for the text up to the farewell
  };
  const Case cases[] = {
      {"3 Мир и МИР,\nмир. Дом", ENTER_TEXT + "Dumite sa 5\n" + MAIN_MENU},
      {"4 Мир и МИР,\nмир. Дом\n", ENTER_TEXT + "Izrecheniqta sa 2\n" + MAIN_MENU},
      {"5\nМир и МИР, мир. Дом\n", ENTER_TEXT + BUILT + MAIN_MENU},
      {"5\n" + MARK + "Дом дом\n", ENTER_TEXT + BUILT + MAIN_MENU},
      {"5\nМир \xD0\x1A мир\n", ENTER_TEXT + BUILT + MAIN_MENU},
      {"5\n\xF0\x9F\x98\x80\xD0\xAF\n", ENTER_TEXT + BUILT + MAIN_MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(run("1\n1\n" + c.input), KEYBOARD_CHOSEN + MAIN_MENU + c.shown + FAREWELL);
  }
  // The report counts bytes, in either encoding.
  write_file(report_path(work), "an earlier report, to be replaced\r\n");
  EXPECT_EQ(run("1\n1\n2\n" + MARK + "Дд"), KEYBOARD_CHOSEN + MAIN_MENU + ENTER_TEXT + MAIN_MENU + FAREWELL);
  EXPECT_EQ(read_file(report_path(work)), reference::report_of("\n" + MARK + "Дд"));
}

// ---- A real text ----

// The hunspell-bg word list as running text, once through (1.5 MB in UTF-8),
// made by bench/bulgarian_text.sh in Windows-1251, in UTF-8, and in UTF-8
// after a mark: the same counts and the same dictionaries, converted. The
// files are converted with iconv, as a user would.
class PipeBulgarianText : public PipeEncoding {
 protected:
  void SetUp() override {
    PipeEncoding::SetUp();
    const char* list = std::getenv("HUNSPELL_BG_DIC");
    if (!std::ifstream(list != nullptr ? list : "/usr/share/hunspell/bg_BG.dic")) {
      GTEST_SKIP() << "no Bulgarian word list: install the Debian package hunspell-bg";
    }
  }

  // The text in `encoding` (cp1251, utf8 or utf8-bom).
  std::string bulgarian_text(const std::string& encoding) {
    const std::string path = work / ("bulgarian_" + encoding + ".txt");
    const std::string command = "bash '" TEXTAN_SOURCE_DIR "/bench/bulgarian_text.sh' '" + path + "' " + encoding;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(path).value_or("");
  }

  // The UTF-8 text `utf8` in UTF-16 after its mark, converted by iconv.
  std::string in_utf16(const std::string& utf8, bool big_endian) {
    work.write("utf8.txt", utf8);
    const std::string command = std::string("iconv -f UTF-8 -t ") + (big_endian ? "UTF-16BE" : "UTF-16LE") + " '" +
                                (work / "utf8.txt") + "' > '" + (work / "utf16.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return (big_endian ? "\xFE\xFF" : "\xFF\xFE") + work.read("utf16.txt").value_or("");
  }

  // The dictionary file `name` of the working directory, from Windows-1251
  // to UTF-8.
  std::string converted_by_iconv(const std::string& name) {
    const std::string command = "iconv -f CP1251 -t UTF-8 '" + (work / name) + "' > '" + (work / "converted") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return work.read("converted").value_or("");
  }
};

TEST_F(PipeBulgarianText, GivesTheSameCountsAndDictionariesInWindows1251AndUtf8) {
  const std::string utf8 = bulgarian_text("utf8");
  ASSERT_GT(utf8.size(), 1'000'000u);
  ASSERT_TRUE(reference::is_utf8(utf8));
  const std::string with_mark = bulgarian_text("utf8-bom");
  ASSERT_EQ(with_mark, MARK + utf8);
  const std::string windows_1251 = bulgarian_text("cp1251");
  ASSERT_FALSE(reference::is_utf8(windows_1251));

  const Outcome in_windows_1251 = expect_plain_session(windows_1251);
  std::array<std::string, ORDERS> converted;
  for (int i = 0; i < ORDERS; ++i) converted[i] = converted_by_iconv(SAVED_AS[i]);
  const Outcome in_utf8 = expect_plain_session(utf8);
  const Outcome after_a_mark = expect_plain_session(with_mark);

  EXPECT_EQ(in_windows_1251.screen, in_utf8.screen);
  EXPECT_EQ(after_a_mark.screen, in_utf8.screen);
  const std::size_t entries = entries_in(in_utf8.files[UNSORTED_FILE]).size();
  EXPECT_GT(entries, 50'000u);
  for (int i = 0; i < ORDERS; ++i) {
    SCOPED_TRACE(SAVED_AS[i]);
    expect_same_dictionary(converted[i], in_utf8.files[i], i);
    EXPECT_TRUE(same_lines(after_a_mark.files[i], in_utf8.files[i]));
  }
}

// The same text in UTF-16, little- and big-endian: the same counts and the
// same dictionary files, in UTF-8, byte for byte.
TEST_F(PipeBulgarianText, GivesTheSameCountsAndDictionariesInUtf16) {
  const std::string utf8 = bulgarian_text("utf8");
  ASSERT_GT(utf8.size(), 1'000'000u);
  const Outcome in_utf8 = session_on(utf8);
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "UTF-16BE" : "UTF-16LE");
    const std::string utf16 = in_utf16(utf8, big_endian);
    ASSERT_GT(utf16.size(), utf8.size());
    const Outcome outcome = session_on(utf16);
    EXPECT_EQ(outcome.screen, in_utf8.screen);
    for (int i = 0; i < ORDERS; ++i) EXPECT_TRUE(outcome.files[i] == in_utf8.files[i]) << SAVED_AS[i];
  }
}

}  // namespace
