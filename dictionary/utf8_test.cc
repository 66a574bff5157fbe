// The UTF-8 counts (64 bytes at a time with AVX2, a byte at a time through
// the decoder's table) against the plain decoder of tests/reference.h: its
// counts of well-formed sequences and ill-formed bytes, and its verdict;
// and the folding of a word of a UTF-8 text.
#include "dictionary/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "both_loops.h"
#include "reference.h"
#include "utf8_of.h"

using namespace std::string_literals;

namespace {

// The counts of a text as "well-formed/ill-formed", and the verdict.
std::string counted(const std::string& text) {
  const Utf8Counts counts = count_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return std::to_string(counts.well_formed) + "/" + std::to_string(counts.ill_formed) +
         (counts.well_formed > counts.ill_formed ? " UTF-8" : "");
}

// What the plain decoder says of the text, in the same words.
std::string expected_of(const std::string& text) {
  const reference::Utf8Counts counts = reference::utf8_counts(text);
  return std::to_string(counts.well_formed) + "/" + std::to_string(counts.ill_formed) +
         (reference::is_utf8(text) ? " UTF-8" : "");
}

struct Form {
  const char* what;
  std::string bytes;
  bool utf8;
};

// Each form alone, as a whole text.
const Form FORMS[] = {
    {"empty", "", false},
    {"ASCII only", "Hello, world.\r\n\t(x)", false},
    {"a zero byte and DEL", "a\0b\x7F"s, false},
    {"Cyrillic", "\xD0\x9C\xD0\xB8\xD1\x80", true},
    {"the smallest and largest two-byte characters", "\xC2\x80\xDF\xBF", true},
    {"overlong NUL in two bytes", "\xC0\x80", false},
    {"overlong in two bytes, C1", "\xC1\xBF", false},
    {"overlong in three bytes", "\xE0\x80\x80", false},
    {"the largest overlong in three bytes", "\xE0\x9F\xBF", false},
    {"the smallest three-byte character", "\xE0\xA0\x80", true},
    {"overlong in four bytes", "\xF0\x80\x80\x80", false},
    {"the largest overlong in four bytes", "\xF0\x8F\xBF\xBF", false},
    {"the smallest four-byte character", "\xF0\x90\x80\x80", true},
    {"the first surrogate", "\xED\xA0\x80", false},
    {"the last surrogate", "\xED\xBF\xBF", false},
    {"just below the surrogates", "\xED\x9F\xBF", true},
    {"just above the surrogates", "\xEE\x80\x80", true},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"U+110000, too large", "\xF4\x90\x80\x80", false},
    {"F5, never a lead", "\xF5\x80\x80\x80", false},
    {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
    {"FE", "\xFE", false},
    {"FF", "\xFF", false},
    {"a lone continuation byte", "\x80", false},
    {"the last continuation byte alone", "\xBF", false},
    {"a continuation byte too many", "\xD0\x94\xBF", false},
    {"four continuation bytes after a four-byte lead", "\xF0\x9F\x98\x80\x80", false},
    {"a two-byte lead cut short by the end", "\xD0", false},
    {"a three-byte lead cut short by the end", "\xE2\x82", false},
    {"a four-byte lead cut short by the end", "\xF0\x9F\x98", false},
    {"a two-byte lead cut short by a blank", "\xD0 \xB4", false},
    {"a three-byte lead cut short by a full stop", "\xE2\x82.", false},
    {"a four-byte lead cut short by a line end", "\xF0\x9F\x98\n", false},
    {"a lead cut short by a zero byte", "\xD0\0"s, false},
    {"a two-byte lead cut short by another lead", "\xD0\xD0\x94", false},
    {"a three-byte lead cut short by another lead", "\xE2\x82\xD0\x94", false},
    {"a four-byte lead cut short by another lead", "\xF0\x9F\xF0\x9F\x98\x80", false},
    {"three-byte characters", "\xE2\x80\x9E\xD0\xB4\xE2\x80\x9C \xE2\x82\xAC", true},
    {"four-byte characters", "\xF0\x9F\x98\x80\xF0\x90\x8D\x88", true},
    {"the byte-order mark alone", "\xEF\xBB\xBF", true},
    {"the byte-order mark cut short", "\xEF\xBB", false},
    {"Windows-1251", "\xCC\xE8\xF0 \xE8 \xCC\xC8\xD0", false},
    {"Windows-1251 that starts like UTF-8", "\xD0\x9C\xE8\xF0", false},
};

class CountUtf8 : public BothLoops {};

TEST_P(CountUtf8, FormsAlone) {
  for (const Form& form : FORMS) {
    SCOPED_TRACE(form.what);
    ASSERT_EQ(reference::is_utf8(form.bytes), form.utf8) << "the reference disagrees";
    EXPECT_EQ(counted(form.bytes), expected_of(form.bytes));
  }
}

// The vector loop takes 64 bytes at a time and carries what the last bytes
// of a group start into the next. Each form is put at every offset around
// those groups, after ASCII or after Cyrillic letters (where a two-byte
// character may straddle the group's edge before the form), with more than
// a group's worth of text after it, ending there or at the next group's edge.
TEST_P(CountUtf8, FormsAtEveryOffsetAroundTheGroupsOf64) {
  const std::string letters = "\xD0\x94\xD0\xBE\xD0\xBC \xD0\xB4\xD0\xBE\xD0\xBC";  // "Дом дом"
  for (const Form& form : FORMS) {
    SCOPED_TRACE(form.what);
    for (std::size_t k = 0; k <= 130; ++k) {
      const std::string ascii_around = std::string(k, 'a') + form.bytes + std::string(70, 'z');
      // Two-byte letters, after a blank when k is odd: a letter straddles
      // the edge of a group when k is odd and larger than 63.
      std::string cyrillic_before = k % 2 == 1 ? " " : "";
      for (std::size_t i = 0; i < k / 2; ++i) cyrillic_before += i % 3 == 0 ? "\xD0\x94" : "\xD0\xB4";
      std::string cyrillic_after;
      while (cyrillic_after.size() < 70) cyrillic_after += letters;
      const std::string cyrillic_around = cyrillic_before + form.bytes + cyrillic_after;
      for (const std::string& text : {ascii_around, cyrillic_around, std::string(k, 'a') + form.bytes,
                                      cyrillic_before + form.bytes}) {
        ASSERT_EQ(counted(text), expected_of(text)) << "after " << k << " bytes: " << testing::PrintToString(text);
      }
    }
  }
}

// Random texts of valid characters of every length, now and then with an
// ill-formed byte among them.
TEST_P(CountUtf8, RandomTextsMatchTheDecoder) {
  std::mt19937 random(20240611);
  auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  const std::string ill_formed[] = {"\x80", "\xBF", "\xC0", "\xC1", "\xF5", "\xFF", "\xD0", "\xE2\x82",
                                    "\xF0\x9F\x98", "\xED\xA0", "\xF4\x90", "\xE0\x80", "\xF0\x80"};
  int utf8_texts = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::uint32_t characters = pick(200);
    const bool spoil = pick(4) == 0;
    for (std::uint32_t i = 0; i < characters; ++i) {
      const std::uint32_t kind = pick(16);
      std::uint32_t code;
      if (kind < 5) {
        code = pick(0x80);
      } else if (kind < 11) {
        code = 0x400 + pick(0x60);  // Cyrillic
      } else if (kind < 12) {
        code = 0x80 + pick(0x800 - 0x80);
      } else if (kind < 14) {
        do code = 0x800 + pick(0x10000 - 0x800);
        while (code >= 0xD800 && code <= 0xDFFF);
      } else {
        code = 0x10000 + pick(0x110000 - 0x10000);
      }
      text += utf8_of(code);
    }
    if (spoil) {
      for (std::uint32_t n = 1 + (pick(2) == 0 ? pick(40) : 0); n > 0; --n) {
        const std::string& bad = ill_formed[pick(sizeof ill_formed / sizeof ill_formed[0])];
        text.insert(pick(static_cast<std::uint32_t>(text.size()) + 1), bad);
      }
    }
    utf8_texts += reference::is_utf8(text) ? 1 : 0;
    ASSERT_EQ(counted(text), expected_of(text)) << "round " << round << ": " << testing::PrintToString(text);
  }
  EXPECT_GT(utf8_texts, 10000) << "most texts should be UTF-8";
  EXPECT_LT(utf8_texts, 19000) << "some texts should not be UTF-8";
}

INSTANTIATE_TEST_SUITE_P(, CountUtf8, EACH_LOOP, loop_name);

// ---- Folding ----

// A spelling, A-Z folded, then folded the UTF-8 way.
std::string folded(const std::string& word) {
  std::string out = word;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  fold_utf8_word(reinterpret_cast<unsigned char*>(out.data()), out.size());
  return out;
}

TEST(FoldUtf8Word, FoldsOnlyLatinAndTheCapitalsAToYa) {
  struct Case {
    const char* what;
    std::string word;
    std::string folded;
  };
  const Case cases[] = {
      {"А to Я",
       "\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96\xD0\x97\xD0\x98\xD0\x99\xD0\x9A\xD0\x9B\xD0\x9C"
       "\xD0\x9D\xD0\x9E\xD0\x9F\xD0\xA0\xD0\xA1\xD0\xA2\xD0\xA3\xD0\xA4\xD0\xA5\xD0\xA6\xD0\xA7\xD0\xA8\xD0\xA9"
       "\xD0\xAA\xD0\xAB\xD0\xAC\xD0\xAD\xD0\xAE\xD0\xAF",
       "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7\xD0\xB8\xD0\xB9\xD0\xBA\xD0\xBB\xD0\xBC"
       "\xD0\xBD\xD0\xBE\xD0\xBF\xD1\x80\xD1\x81\xD1\x82\xD1\x83\xD1\x84\xD1\x85\xD1\x86\xD1\x87\xD1\x88\xD1\x89"
       "\xD1\x8A\xD1\x8B\xD1\x8C\xD1\x8D\xD1\x8E\xD1\x8F"},
      {"а to я stay",
       "\xD0\xB0\xD0\xB1\xD0\xBF\xD1\x80\xD1\x8F", "\xD0\xB0\xD0\xB1\xD0\xBF\xD1\x80\xD1\x8F"},
      {"Ё and ё stay", "\xD0\x81\xD1\x91", "\xD0\x81\xD1\x91"},
      {"Ѝ and ѝ stay", "\xD0\x8D\xD1\x9D", "\xD0\x8D\xD1\x9D"},
      {"І, Ѐ and ѐ stay", "\xD0\x86\xD1\x96\xD0\x80\xD1\x90", "\xD0\x86\xD1\x96\xD0\x80\xD1\x90"},
      {"the neighbours of А to я", "\xD0\x8F\xD0\x90\xD0\xAF\xD0\xB0\xD1\x8F\xD1\x90",
       "\xD0\x8F\xD0\xB0\xD1\x8F\xD0\xB0\xD1\x8F\xD1\x90"},
      {"Latin", "AbcXYZ@[`{", "abcxyz@[`{"},
      {"accented Latin and Greek stay", "\xC3\x89\xC3\xA9\xCE\xA9\xC2\xA0", "\xC3\x89\xC3\xA9\xCE\xA9\xC2\xA0"},
      {"three-byte characters", "\xE2\x80\x9E\xD0\x94\xD0\xBE\xD0\xBC\xE2\x80\x9C\xE2\x82\xAC",
       "\xE2\x80\x9E\xD0\xB4\xD0\xBE\xD0\xBC\xE2\x80\x9C\xE2\x82\xAC"},
      {"three-byte characters whose bytes Windows-1251 would fold", "\xEF\xBB\xBF\xED\x9F\xBF\xE3\x81\x82",
       "\xEF\xBB\xBF\xED\x9F\xBF\xE3\x81\x82"},
      {"four-byte characters", "\xF0\x9F\x98\x80\xD0\xAF\xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80\xD1\x8F\xF4\x8F\xBF\xBF"},
      {"mixed", "R2-\xD0\x94" "2\xD0\x94", "r2-\xD0\xB4" "2\xD0\xB4"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(reference::folded_utf8(c.word), c.folded) << "the reference disagrees";
    EXPECT_EQ(folded(c.word), c.folded);
  }
}

// Every character there is, between capitals and Latin letters.
TEST(FoldUtf8Word, EveryCodePointBetweenCapitals) {
  for (std::uint32_t code = 1; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const std::string word = "\xD0\xAF" + utf8_of(code) + "Q" + utf8_of(code) + "\xC3\x89";
    const std::string got = folded(word);
    if (got != reference::folded_utf8(word)) {
      ADD_FAILURE() << "U+" << std::hex << code << ": " << testing::PrintToString(got);
      return;
    }
  }
}

// A word with ill-formed bytes among its letters: its capitals А-Я are
// folded, its ill-formed bytes stay, even a lead right before a capital's
// lead, or a continuation byte after one.
TEST(FoldUtf8Word, FoldsTheCapitalsAndLeavesTheIllFormedBytes) {
  std::mt19937 random(20250101);
  auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  const std::string pieces[] = {"\xD0\x90", "\xD0\xAF", "\xD0\xB0", "\xD1\x8F", "\xD0\x81", "A", "z", "\xD0",
                                "\xD1", "\xC9", "\xE9", "\x80", "\xAF", "\xFF", "\xE2\x80", "\xF0\x9F\x98",
                                "\xE2\x80\x9E", "\xC0\x80", "\xED\xA0\x80", "\xF0\x9F\x98\x80"};
  for (int round = 0; round < 20000; ++round) {
    std::string word;
    for (std::uint32_t n = pick(12); n > 0; --n) word += pieces[pick(sizeof pieces / sizeof pieces[0])];
    ASSERT_EQ(folded(word), reference::folded_utf8(word)) << testing::PrintToString(word);
  }
  EXPECT_EQ(reference::folded_utf8("Caf\xC9\xD0\xD0\x9C"), "caf\xC9\xD0\xD0\xBC");
}

}  // namespace
