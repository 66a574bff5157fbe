// The build's fast loops (words found from bit masks, short words folded and
// hashed eight bytes at a time, the index of first eight bytes) against the
// plain build of tests/reference.h, on texts with the awkward bytes at the
// edges of the blocks; and UTF-8 texts, whose entries are folded again at the
// end of the build and merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "awkward_text.h"
#include "both_loops.h"
#include "dictionaries.h"
#include "dictionary/dictionary.h"
#include "e2e/texts.h"
#include "reference.h"
#include "utf8_of.h"

using namespace std::string_literals;

namespace {

class BuildLoops : public BothLoops {};

TEST_P(BuildLoops, MatchThePlainBuild) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    Dictionary dictionary;
    ASSERT_TRUE(build_from_file(raw, dictionary, reading.max_read, reading.block_size));
    Entries expected = reference::dictionary_of(reference::file_text(raw));
    EXPECT_EQ(entries_of(dictionary), expected);
    EXPECT_EQ(dictionary.capacity, std::max<std::size_t>(100, (expected.size() + 99) / 100 * 100));
    for (std::size_t i = dictionary.size; i < dictionary.capacity; ++i) ASSERT_EQ(dictionary.counts[i], 0);
  });
}

// The entries in use are followed by zero counts up to the capacity, which
// grows in steps of 100; a build that merged entries at its end gives back
// what the merged entries do not need.
void expect_sound_arrays(const Dictionary& dictionary) {
  EXPECT_EQ(dictionary.capacity, std::max<std::size_t>(100, (dictionary.size + 99) / 100 * 100));
  for (std::size_t i = dictionary.size; i < dictionary.capacity; ++i) ASSERT_EQ(dictionary.counts[i], 0) << i;
}

// ---- UTF-8 texts ----

// A word's capitals: Latin, а-я and ѐ-џ (so ё becomes Ё, which no folding
// takes back).
std::u32string capitals(std::u32string word) {
  for (char32_t& c : word) {
    if (c >= U'a' && c <= U'z') c -= 0x20;
    if (c >= 0x430 && c <= 0x44F) c -= 0x20;
    if (c >= 0x450 && c <= 0x45F) c -= 0x50;
  }
  return word;
}

// How a UTF-8 text is spoiled, if at all.
enum class Spoil {
  NONE,            // UTF-8 throughout
  ILL_FORMED,      // an ill-formed sequence somewhere between the words
  CUT_AT_THE_END,  // a lead byte without its continuation at the very end
  AFTER_1A,        // an ill-formed byte after the 0x1A that ends a file's text: still UTF-8
  CUT_BY_1A,       // a lead byte right before the 0x1A that ends the text
};

// A UTF-8 text of about `size` bytes: Bulgarian and Russian words in lower
// case, with a capital, in capitals and mixed, among them Ё, Ѝ, І and their
// small letters, words of 3- and 4-byte characters, Latin words, words
// longer than 16 bytes and longer than the scratch buffer, between the
// separators, CR LF and a zero byte now and then; a mark at the start of
// some. A number after a quarter of the words makes hundreds of entries.
std::string make_utf8_text(std::uint32_t seed, std::size_t size, Spoil spoil) {
  std::mt19937 random(seed);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  static const std::vector<std::u32string> stems = {
      U"мир", U"и", U"дом", U"ёж", U"ѝ", U"іва", U"ябълка", U"щастие", U"ъгъл", U"юг", U"ѐ", U"џ",
      U"противоконституционно",                      // 42 bytes
      U"най-високопоставените",                      // longer than 16 bytes, with a hyphen
      U"\u201eкавички\u201c", U"\u2013", U"100\u20ac", U"\U0001F600\u044f", U"\U00010348x", U"w\u00e9b",
      U"Zebra", U"abcdefghijklmnopq", U"\u0391\u03b8\u03ae\u03bd\u03b1",  // Αθήνα stays as it is
      U"\u043f\u0440\u0438\u0432\u0435\u0442\u0441\u0442\u0432\u0430\u0445\u043c\u0435",
  };
  static const char* const separators[] = {" ", " ", " ", ", ", ". ", "\r\n", "\n", "\t", "?! ", "...", "(", ")",
                                            ":", ";", "[", "]", "{", "}", "/", "\\"};
  std::string text = pick(3) == 0 ? "\xEF\xBB\xBF" : "";
  while (text.size() < size) {
    std::u32string word = stems[pick(stems.size())];
    switch (pick(8)) {
      case 0: word = capitals(word); break;
      case 1: word = capitals(word.substr(0, 1)) + word.substr(1); break;
      case 2:
        for (char32_t& c : word) {
          if (pick(2) == 0) c = capitals(std::u32string(1, c))[0];
        }
        break;
      case 3:
        if (pick(4) == 0) word = std::u32string(50 + pick(100), pick(2) == 0 ? U'\u042f' : U'\u044f');
        break;
      default: break;
    }
    text += utf8_of(word);
    if (pick(4) == 0) text += std::to_string(pick(300));  // a vocabulary of some hundred entries
    if (pick(200) == 0) text += "\0\xD0\x96"s;  // the stored word ends at the zero byte
    text += separators[pick(sizeof separators / sizeof separators[0])];
  }
  static const std::string ill_formed[] = {"\xFF", "\x80", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                           "\xD0 ", "\xE2\x80."};
  switch (spoil) {
    case Spoil::NONE: break;
    case Spoil::ILL_FORMED: {
      std::size_t at = pick(text.size() + 1);
      while (at < text.size() && !reference::separates_words(static_cast<unsigned char>(text[at]))) ++at;
      text.insert(at, ill_formed[pick(sizeof ill_formed / sizeof ill_formed[0])]);
      break;
    }
    case Spoil::CUT_AT_THE_END: text += "\xD0"; break;
    case Spoil::AFTER_1A: text += "\x1A\xFF\xC0\x80"; break;
    case Spoil::CUT_BY_1A: text += "\xD0\x1A\xB4"; break;
  }
  return text;
}

TEST_P(BuildLoops, Utf8TextsMatchThePlainBuild) {
  const Spoil spoils[] = {Spoil::NONE, Spoil::ILL_FORMED, Spoil::CUT_AT_THE_END, Spoil::AFTER_1A, Spoil::CUT_BY_1A};
  const std::size_t sizes[] = {0, 30, 300, 5000, 9000, 20000, 70000};
  std::uint32_t seed = 1;
  for (std::size_t size : sizes) {
    for (Spoil spoil : spoils) {
      for (const Reading& reading : READINGS) {
        if (size > 20000 && reading.max_read < 64) continue;  // slow and adds nothing
        const std::string raw = make_utf8_text(seed++, size, spoil);
        const std::string text = reference::file_text(raw);
        SCOPED_TRACE(testing::Message() << "text of " << raw.size() << " bytes (seed " << seed - 1 << ", spoiled "
                                        << static_cast<int>(spoil) << "), reads of " << reading.max_read
                                        << ", blocks of " << reading.block_size);
        const bool any_high = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
        if (spoil == Spoil::NONE || spoil == Spoil::AFTER_1A) {
          ASSERT_EQ(reference::is_utf8(text), any_high) << "the text is not spoiled as meant";
        }
        Dictionary dictionary;
        ASSERT_TRUE(build_from_file(raw, dictionary, reading.max_read, reading.block_size));
        EXPECT_EQ(entries_of(dictionary), reference::dictionary_of(text));
        expect_sound_arrays(dictionary);
      }
    }
  }
}

TEST_P(BuildLoops, Utf8EntriesAreFoldedAndMergedInTheOrderOfFirstOccurrence) {
  struct Case {
    const char* what;
    std::string text;
    Entries expected;
  };
  const std::string mir = "\xD0\xBC\xD0\xB8\xD1\x80";  // мир
  const Case cases[] = {
      {"the three spellings are one word", "\xD0\x9C\xD0\xB8\xD1\x80 \xD0\xB8 \xD0\x9C\xD0\x98\xD0\xA0, " + mir +
                                                ". \xD0\x94\xD0\xBE\xD0\xBC",
       {{mir, 3}, {"\xD0\xB8", 1}, {"\xD0\xB4\xD0\xBE\xD0\xBC", 1}}},
      // One byte that is not UTF-8 among nine well-formed letters: still
      // UTF-8, and the stray byte is a word byte of its own, never folded.
      {"one ill-formed byte at the end", "\xD0\x9C\xD0\xB8\xD1\x80 \xD0\x9C\xD0\x98\xD0\xA0 " + mir + " \xFF",
       {{mir, 3}, {"\xFF", 1}}},
      {"a sequence cut short by a separator", "\xD0\x9C\xD0\xB8\xD1\x80 \xD0\x9C\xD0\x98\xD0\xA0 \xD0.",
       {{mir, 2}, {"\xD0", 1}}},
      // As many ill-formed bytes as well-formed sequences: Windows-1251, and
      // 0xD0 is the capital Р, folded to 0xF0, and the bytes after it stay.
      {"as many ill-formed bytes as sequences", "\xD0\x9C\xD0\xB8 \xC0\xFF \xD0\x9C\xD0\xB8\xC1\xDF",
       {{"\xF0\x9C\xF0\xB8", 1}, {"\xE0\xFF", 1}, {"\xF0\x9C\xF0\xB8\xE1\xFF", 1}}},
      {"Yo and I with grave stay apart from their small letters",
       "\xD0\x81\xD0\xB6 \xD1\x91\xD0\xB6 \xD0\x81\xD0\x96 \xD0\x8D \xD1\x9D \xD0\x8D",
       {{"\xD0\x81\xD0\xB6", 2}, {"\xD1\x91\xD0\xB6", 1}, {"\xD0\x8D", 2}, {"\xD1\x9D", 1}}},
      {"four-byte and three-byte characters", "\xF0\x9F\x98\x80\xD0\xAF \xF0\x9F\x98\x80\xD1\x8F \xE2\x80\x9E\xD0\x94"
                                              "\xE2\x80\x9C \xE2\x80\x9E\xD0\xB4\xE2\x80\x9C",
       {{"\xF0\x9F\x98\x80\xD1\x8F", 2}, {"\xE2\x80\x9E\xD0\xB4\xE2\x80\x9C", 2}}},
      {"a byte-order mark is no part of the first word",
       "\xEF\xBB\xBF\xD0\x94\xD0\xBE\xD0\xBC \xD0\xB4\xD0\xBE\xD0\xBC",
       {{"\xD0\xB4\xD0\xBE\xD0\xBC", 2}}},
      {"a mark before Windows-1251 text", "\xEF\xBB\xBF\xC4\xEE\xEC \xE4\xEE\xEC", {{"\xE4\xEE\xEC", 2}}},
      {"a mark alone", "\xEF\xBB\xBF", {}},
      {"a mark not at the start is a word", "a \xEF\xBB\xBF", {{"a", 1}, {"\xEF\xBB\xBF", 1}}},
      {"words longer than 16 bytes",
       "\xD0\x9F\xD0\xA0\xD0\x9E\xD0\xA2\xD0\x98\xD0\x92\xD0\x9E\xD0\x9A\xD0\x9E\xD0\x9D\xD0\xA1\xD0\xA2 "
       "\xD0\xBF\xD1\x80\xD0\xBE\xD1\x82\xD0\xB8\xD0\xB2\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x81\xD1\x82 "
       "\xD0\xBF\xD1\x80\xD0\xBE\xD1\x82\xD0\xB8\xD0\xB2\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x81\xD0\xA2",
       {{"\xD0\xBF\xD1\x80\xD0\xBE\xD1\x82\xD0\xB8\xD0\xB2\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x81\xD1\x82", 3}}},
      {"a zero byte ends the stored word", "\xD0\x94\0\xD0\x96 \xD0\xB4"s, {{"\xD0\xB4", 2}}},
      {"Latin folds in a UTF-8 text too", "Zebra \xD0\x96 ZEBRA \xC3\x89 \xC3\xA9",
       {{"zebra", 2}, {"\xD0\xB6", 1}, {"\xC3\x89", 1}, {"\xC3\xA9", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reference::dictionary_of(c.text), c.expected) << "the reference disagrees";
    for (std::size_t max_read : {1, 5, 1 << 20}) {
      Dictionary dictionary;
      ASSERT_TRUE(build_from_file(c.text, dictionary, max_read));
      EXPECT_EQ(entries_of(dictionary), c.expected) << "reads of " << max_read;
      expect_sound_arrays(dictionary);
    }
  }
}

// Hundreds of entries that the Windows-1251 folding keeps apart become a
// third as many: the arrays grew for all of them and give back the rest,
// and the merged entries keep the order of their first occurrence.
TEST_P(BuildLoops, Utf8EntriesMergedFromManyMoreKeepTheirOrder) {
  const std::string word = "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE";   // слово
  const std::string capital = "\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE";  // Слово
  const std::string capitals = "\xD0\xA1\xD0\x9B\xD0\x9E\xD0\x92\xD0\x9E";  // СЛОВО
  std::string text;
  Entries expected;
  for (int i = 0; i < 150; ++i) {
    const std::string n = std::to_string(i);
    text += capital + n + " " + capitals + n + "\n" + word + n + ", ";
    expected.emplace_back(word + n, 3);
  }
  text += capitals + "7";
  expected[7].second += 1;
  Dictionary dictionary;
  ASSERT_TRUE(build_from_file(text, dictionary));
  EXPECT_EQ(entries_of(dictionary), expected);
  EXPECT_EQ(dictionary.capacity, 200u) << "the arrays keep room for the 150 merged entries";
  expect_sound_arrays(dictionary);
}

// ---- Texts that turn out other than their first words said ----

// The text in Windows-1251: its Cyrillic letters А-я, written in UTF-8 here,
// as the bytes 0xC0-0xFF; every other byte as it is.
std::string in_1251(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if ((b == 0xD0 || b == 0xD1) && i + 1 < utf8.size()) {
      const unsigned code = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      out += static_cast<char>(0xC0 + code - 0x410);
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// Texts whose first words say another encoding than the whole text: each
// spelling keeps its count and the place where it first came among the
// entries, and the whole text decides how they are folded and merged.
TEST_P(BuildLoops, TextsThatTurnOutOtherThanTheirFirstWordsSay) {
  const std::string many_1251 = in_1251(std::string(300, ' ') + "\xD0\xB4\xD0\xBE\xD0\xBC \xD0\x94\xD0\xBE\xD0\xBC ") +
                                in_1251("\xD0\xB5\xD0\xB4\xD0\xB8\xD0\xBD \xD0\xB4\xD0\xB2\xD0\xB0 ");
  const std::string toy = "\xD0\xA2\xD0\xBE\xD0\xB9 ";           // Той
  const std::string toy_small = "\xD1\x82\xD0\xBE\xD0\xB9 ";     // той
  const std::string toy_capitals = "\xD0\xA2\xD0\x9E\xD0\x99 ";  // ТОЙ
  const std::string toy_middle = "\xD1\x82\xD0\x9E\xD0\xB9 ";    // тОй
  std::string windows_1251_body;
  for (int i = 0; i < 40; ++i) windows_1251_body += in_1251(toy + toy_small + toy_capitals + "\xD0\xB8 \xD0\x98 ");
  std::string utf8_body;
  for (int i = 0; i < 40; ++i) utf8_body += toy_small + toy + toy_middle + "\xD0\xB8 \xD0\x98 ";
  const std::string long_word = std::string(70, 'x') + "\xD0\x96\xD0\xB0";  // a capital past the first 64 bytes
  std::string long_capital = "\xD0\x96";                                   // Жжж...
  for (int i = 0; i < 149; ++i) long_capital += "\xD0\xB6";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8 first, then Windows-1251", toy + toy_small + toy_capitals + toy_middle + windows_1251_body},
      {"Windows-1251 first, then UTF-8", in_1251(toy + toy_small + toy_capitals) + utf8_body + utf8_body},
      {"an entry made by a capital, its own spelling after other entries",
       toy + "\xD0\xB0 " + toy_capitals + toy_small + toy + windows_1251_body},
      {"spellings first seen between the entries made after them",
       toy_middle + "a b " + toy_capitals + "c " + toy + "d " + toy_small + windows_1251_body},
      {"ASCII words before the folding was chosen", "one two One TWO " + toy + "one " + windows_1251_body},
      {"a capital past a word's first 64 bytes", long_word + " " + long_word + " " + toy + windows_1251_body},
      {"a capital at the start of a word of 300 bytes", long_capital + " " + toy + windows_1251_body},
      {"a zero byte in a word", "\xD0\x94\0\xD0\x96 \xD0\xB4 "s + windows_1251_body + "\xD0\x94"s},
      {"a word that starts with a zero byte", "\0\xD0\x96 \xD0\x96 "s + windows_1251_body},
      {"a byte-order mark and then Windows-1251", "\xEF\xBB\xBF" + toy + many_1251 + windows_1251_body},
      {"Windows-1251 capitals that look like UTF-8 leads, then UTF-8", "\xD0\xD1 \xD0\xE0 " + utf8_body + utf8_body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Entries expected = reference::dictionary_of(reference::file_text(c.text));
    for (std::size_t max_read : {1, 7, 1 << 20}) {
      Dictionary dictionary;
      ASSERT_TRUE(build_from_file(c.text, dictionary, max_read));
      EXPECT_EQ(entries_of(dictionary), expected) << "reads of " << max_read;
      expect_sound_arrays(dictionary);
    }
  }
}

// Texts of a few words in all their spellings, some in UTF-8 and some in
// Windows-1251, where the first part is short and the second decides,
// through reads and blocks of every size: the same dictionaries as the
// plain build's.
TEST_P(BuildLoops, MixedTextsMatchThePlainBuild) {
  std::mt19937 random(20261216);
  const std::string letters[] = {"\xD0\xB0", "\xD0\xB1", "\xD0\xBF", "\xD1\x80", "\xD1\x8F", "\xD1\x8A", "\xD1\x91"};
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> vocabulary(1 + random() % 20);
    for (std::string& word : vocabulary) {
      const std::size_t length = std::vector<std::size_t>{1, 2, 5, 20, 40}[random() % 5];
      for (std::size_t i = 0; i < length; ++i) word += letters[random() % 7];
    }
    auto spelt = [&](std::string word) {
      std::u32string letters_of;
      for (std::size_t i = 0; i + 1 < word.size(); i += 2) {
        letters_of += static_cast<char32_t>(((word[i] & 0x1F) << 6) | (word[i + 1] & 0x3F));
      }
      const unsigned how = random() % 10;
      std::u32string capital = capitals(letters_of);
      std::u32string out = how < 5 ? letters_of : how < 8 ? capital.substr(0, 1) + letters_of.substr(1) : capital;
      if (how == 9) out = letters_of.substr(0, out.size() / 2) + capital.substr(out.size() / 2);
      return utf8_of(out);
    };
    auto part = [&](bool utf8, int words) {
      std::string text;
      for (int i = 0; i < words; ++i) {
        std::string word = spelt(vocabulary[random() % vocabulary.size()]);
        if (!utf8) word = in_1251(word);
        if (random() % 10 == 0) word = "Ab" + word;
        if (random() % 30 == 0) word += "\xE9";
        text += word + std::vector<std::string>{" ", ". ", "\n", ", "}[random() % 4];
      }
      return text;
    };
    const bool first_utf8 = random() % 2 == 0;
    std::string raw = random() % 3 == 0 ? "One two ONE " : "";
    raw += part(first_utf8, 1 + static_cast<int>(random() % 20));
    raw += part(!first_utf8, 100 + static_cast<int>(random() % 600));
    if (random() % 2 == 0) raw += part(first_utf8, static_cast<int>(random() % 50));
    SCOPED_TRACE(testing::Message() << "round " << round);
    const Entries expected = reference::dictionary_of(reference::file_text(raw));
    for (std::size_t max_read : {3, 1 << 20}) {
      for (std::size_t block : {5, 4096}) {
        Dictionary dictionary;
        ASSERT_TRUE(build_from_file(raw, dictionary, max_read, block));
        ASSERT_EQ(entries_of(dictionary), expected) << "reads of " << max_read << ", blocks of " << block;
        expect_sound_arrays(dictionary);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, BuildLoops, EACH_LOOP, loop_name);

// A word whose UTF-8 look is cut by an ASCII byte that comes in a read of
// its own: EF BB, then 0x15, then BF is no sequence, however the reads fall
// (found by the fuzz target dictionary).
TEST(BuildStrayBytes, AnAsciiByteCutsASequenceWhateverTheReads) {
  const std::string raw("\x01\xEF\xBB\x15" "caw\xBF\x12 \xC3\xA9t\xC3 x", 16);
  const Entries expected = reference::dictionary_of(reference::file_text(raw));
  for (std::size_t read : {1, 2, 3, 100}) {
    for (std::size_t block : {1, 2, 4096}) {
      Dictionary dictionary;
      ASSERT_TRUE(build_from_file(raw, dictionary, read, block));
      EXPECT_EQ(entries_of(dictionary), expected) << "reads of " << read << ", blocks of " << block;
    }
  }
}

// Over a million words of one first-capital spelling ("Той" for "той") in
// UTF-8, then more Windows-1251: all of them are counted.
TEST(BuildSpellings, FirstCapitalsPastWhatACountHoldsAreAllCounted) {
  std::string raw;
  for (int i = 0; i < (1 << 19) * 2 + 3; ++i) raw += "\xD0\xA2\xD0\xBE\xD0\xB9 ";  // Той
  raw += "\xD1\x82\xD0\xBE\xD0\xB9\n";                                               // той
  raw += std::string(7 * 1048586, '\xE4');
  Dictionary dictionary;
  ASSERT_TRUE(build_from_file(raw, dictionary, 1 << 20));
  const Entries expected = {{"\xF0\xA2\xF0\xBE\xF0\xB9", (1 << 19) * 2 + 3}, {"\xF1\x82\xF0\xBE\xF0\xB9", 1},
                            {std::string(7 * 1048586, '\xE4'), 1}};
  EXPECT_EQ(entries_of(dictionary), expected);
}

// ---- Running out of memory ----

BuildStatus build(const std::string& raw, Dictionary& dictionary, AllocationBudget* budget) {
  TextSource source(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, 1000), 4000);
  return build_dictionary(source, dictionary, budget);
}

// Each allocation of a UTF-8 build failing in turn: one of the seven
// failures, no storage left, and the next build into the same dictionary
// succeeds with the whole dictionary.
TEST(BuildUtf8, EachFailedAllocationIsReportedAndTheNextBuildSucceeds) {
  const std::string raw = make_utf8_text(7, 30000, Spoil::NONE);
  const Entries expected = reference::dictionary_of(reference::file_text(raw));
  ASSERT_GT(expected.size(), 200u);
  AllocationBudget counting;
  Dictionary whole;
  ASSERT_EQ(build(raw, whole, &counting), BUILD_DONE);
  ASSERT_EQ(entries_of(whole), expected);

  std::set<BuildStatus> seen;
  for (long k = 1; k <= counting.made; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << counting.made);
    Dictionary dictionary;
    AllocationBudget budget{k, 0};
    const BuildStatus failed = build(raw, dictionary, &budget);
    ASSERT_GE(failed, BUILD_NO_MEMORY_DICTIONARY) << failed;
    seen.insert(failed);
    ASSERT_EQ(dictionary.words, nullptr);
    ASSERT_EQ(dictionary.counts, nullptr);
    ASSERT_EQ(dictionary.size, 0u);
    ASSERT_EQ(dictionary.capacity, 0u);
    ASSERT_EQ(build(raw, dictionary, nullptr), BUILD_DONE);
    ASSERT_EQ(entries_of(dictionary), expected);
  }
  EXPECT_EQ(seen.size(), 7u) << "every step's failure should have been met";
}

// The same for a text that turns out Windows-1251 after UTF-8 words, whose
// entries are folded and merged at its end.
TEST(BuildSpellings, EachFailedAllocationOfARespellingIsReported) {
  std::string raw;
  for (int i = 0; i < 300; ++i) {
    raw += "\xD0\xA2\xD0\xBE\xD0\xB9" + std::to_string(i) + " \xD1\x82\xD0\xBE\xD0\xB9" + std::to_string(i) + " ";
  }
  raw += std::string(3000, '\xC4') + " \xC4\xEE\xEC";
  const Entries expected = reference::dictionary_of(reference::file_text(raw));
  AllocationBudget counting;
  Dictionary whole;
  ASSERT_EQ(build(raw, whole, &counting), BUILD_DONE);
  ASSERT_EQ(entries_of(whole), expected);
  for (long k = 1; k <= counting.made; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << counting.made);
    Dictionary dictionary;
    AllocationBudget budget{k, 0};
    ASSERT_GE(build(raw, dictionary, &budget), BUILD_NO_MEMORY_DICTIONARY);
    ASSERT_EQ(dictionary.words, nullptr);
    ASSERT_EQ(dictionary.size, 0u);
  }
}

}  // namespace
