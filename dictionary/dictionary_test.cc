/*
 * Checks build_dictionary and release_dictionary on literal texts, long words and random bytes,
 * and checks that a failed allocation leaves no arrays behind. Each test goes through build, which
 * wraps a string in a scripted input and a TextSource and hands back the dictionary with its
 * status; entries_of gives the word and count pairs to compare. Changing the read size moves the
 * places where the input is cut, which must not change the result. An AllocationBudget, when
 * given, makes one chosen allocation fail.
 */
#include "dictionary/dictionary.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "io/text_source.h"
#include "dictionaries.h"
#include "e2e/texts.h"
#include "fake_host.h"
#include "text_stats/counts.h"

namespace {

struct Built {
  bool ok;
  Dictionary dictionary;
  BuildStatus status;
};

// The default read size exceeds the length of every text here, so the input is cut only in tests
// that pass a smaller one.
Built build(const std::string& text, std::size_t max_read = 1 << 20, AllocationBudget* budget = nullptr) {
  TextSource source(std::make_unique<ScriptedInput>(std::vector<std::string>{text}, max_read), 64);
  Built built{false, Dictionary(), BUILD_DONE};
  built.status = build_dictionary(source, built.dictionary, budget);
  built.ok = built.status == BUILD_DONE;
  return built;
}

struct BuildCase {
  const char* what;
  // A std::string carries its own length, so a case can hold zero bytes.
  std::string text;
  Entries expected;
};

TEST(BuildDictionary, CollectsFoldedWordsInTheOrderOfFirstOccurrence) {
  // The zero byte case is 13 bytes long and holds four words: ab\0cd, ab, \0 and \0x. Each is cut
  // at its zero byte, which gives "ab" twice and the empty word twice.
  const BuildCase cases[] = {
      {"first occurrence", "The cat saw THE dog", {{"the", 2}, {"cat", 1}, {"saw", 1}, {"dog", 1}}},
      {"separators", "a,b.a(b)\n\tc:a", {{"a", 3}, {"b", 2}, {"c", 1}}},
      {"no words", " .,;\n\n", {}},
      {"empty", "", {}},
      {"Windows-1251 capitals fold, Yo does not", "\xCC\xC0\xCC\xC0 \xEC\xE0\xEC\xE0 \xA8\xE6 \xB8\xE6 \xDF\xC0",
       {{"\xEC\xE0\xEC\xE0", 2}, {"\xA8\xE6", 1}, {"\xB8\xE6", 1}, {"\xFF\xE0", 1}}},
      {"0xFF inside a word", "a\xFF" "b a\xFF" "b", {{"a\xFF" "b", 2}}},
      {"digits and other bytes are word bytes", "R2-D2 r2-d2 'x' \"x\"", {{"r2-d2", 2}, {"'x'", 1}, {"\"x\"", 1}}},
      {"a zero byte ends the stored word", std::string("ab\0cd ab \0 \0x", 13), {{"ab", 2}, {"", 2}}},
      {"CR LF is a line end, a lone CR a word byte", "a\r\nb\rc a\r", {{"a", 1}, {"b\rc", 1}, {"a\r", 1}}},
      {"0x1A ends a file's text", "one two\x1A three", {{"one", 1}, {"two", 1}}},
  };
  for (const BuildCase& c : cases) {
    // Reads of one byte split every longer word and the CR LF pair, so folding and line ends must
    // carry over from one read to the next.
    for (std::size_t max_read : {1, 5, 1 << 20}) {
      Built built = build(c.text, max_read);
      ASSERT_TRUE(built.ok) << c.what;
      EXPECT_EQ(entries_of(built.dictionary), c.expected) << c.what << ", reads of " << max_read;
    }
  }
}

TEST(BuildDictionary, ATextWithoutWordsHoldsBothArrays) {
  Built built = build("...");
  ASSERT_TRUE(built.ok);
  EXPECT_EQ(built.dictionary.size, 0u);
  // The arrays exist even with no entries, which tells this result from a failed build, where both
  // pointers are null.
  EXPECT_NE(built.dictionary.words, nullptr);
  EXPECT_NE(built.dictionary.counts, nullptr);
  EXPECT_EQ(built.dictionary.capacity, 100u);
}

TEST(BuildDictionary, GrowsBothArraysBy100EntriesAtATime) {
  std::string text;
  // Each word comes twice, so 200 words make 100 entries: repeats must not use up room, and a full
  // array must not grow before another new word comes.
  for (int i = 0; i < 100; ++i) text += "w" + std::to_string(i) + " w" + std::to_string(i) + " ";
  Built hundred = build(text);
  EXPECT_EQ(hundred.dictionary.size, 100u);
  EXPECT_EQ(hundred.dictionary.capacity, 100u);

  // w100 is entry 101 and forces the growth to 200; w0 after it must still be found among the
  // moved entries, bringing its count to 3.
  Built more = build(text + "w100 w0");
  ASSERT_EQ(more.dictionary.size, 101u);
  EXPECT_EQ(more.dictionary.capacity, 200u);
  Entries entries = entries_of(more.dictionary);
  EXPECT_EQ(entries[0], (std::pair<std::string, std::int64_t>{"w0", 3}));
  EXPECT_EQ(entries[99], (std::pair<std::string, std::int64_t>{"w99", 2}));
  EXPECT_EQ(entries[100], (std::pair<std::string, std::int64_t>{"w100", 1}));
  // The unused counts must be zero after growth too.
  for (std::size_t i = more.dictionary.size; i < more.dictionary.capacity; ++i) {
    EXPECT_EQ(more.dictionary.counts[i], 0) << i;
  }
}

TEST(BuildDictionary, KeepsLongWordsWhole) {
  // The lengths lie on both sides of 100 and go far beyond it, so the scratch buffer has to grow,
  // for the longest word many times its first size.
  for (std::size_t length : {99, 100, 101, 250, 100000}) {
    std::string word;
    for (std::size_t i = 0; i < length; ++i) word += static_cast<char>('A' + i % 26);
    std::string folded = word;
    for (char& c : folded) c = static_cast<char>(c + 0x20);
    for (std::size_t max_read : {7, 1 << 20}) {
      Built built = build(word + " x " + folded, max_read);
      EXPECT_EQ(entries_of(built.dictionary), (Entries{{folded, 2}, {"x", 1}})) << length;
    }
  }
}

TEST(BuildDictionary, CountsAddUpToTheWordCountOfTheSameText) {
  std::mt19937 random(12345);
  // The zero byte is appended separately, because a string built from a literal would stop at it.
  const std::string alphabet = std::string("aAbB \n\r.,!?:;()[]{}\\/\t\xC0\xE0\xFF\x1A") + std::string(1, '\0');
  for (int round = 0; round < 300; ++round) {
    std::string text;
    std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    std::size_t max_read = 1 + random() % 9;
    Built built = build(text, max_read);
    ASSERT_TRUE(built.ok);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < built.dictionary.size; ++i) sum += built.dictionary.counts[i];
    TextSource source(std::make_unique<ScriptedInput>(std::vector<std::string>{text}, max_read), 64);
    // Every occurrence adds one to some count, also for words stored as empty, so the sum must
    // equal a separate count over a fresh source.
    EXPECT_EQ(static_cast<std::uint64_t>(sum), count_words(source)) << "round " << round;
  }
}

struct AllocationCase {
  long fail_at;
  BuildStatus status;
};

// The text's allocations in order: the word array, the scratch buffer, the
// count array; then the copy of "aa"; growing the scratch buffer for the long
// word; its copy; the copy of the next word.
TEST(BuildDictionary, EachFailedAllocationNamesItsStepAndLeavesNothing) {
  std::string text = "aa " + std::string(150, 'b') + " aa";
  // The second "aa" adds no entry, so allocation 7 is the copy of w0.
  for (int i = 0; i < 99; ++i) text += " w" + std::to_string(i);
  const AllocationCase cases[] = {
      {1, BUILD_NO_MEMORY_DICTIONARY},
      {2, BUILD_NO_MEMORY_BUFFER},
      {3, BUILD_NO_MEMORY_COUNTS},
      {4, BUILD_NO_MEMORY_WORD},
      {5, BUILD_NO_MEMORY_BUFFER_GROWTH},
      {6, BUILD_NO_MEMORY_WORD},
      {7, BUILD_NO_MEMORY_WORD},
  };
  for (const AllocationCase& c : cases) {
    AllocationBudget budget;
    // Allocations are numbered from 1.
    budget.fail_at = c.fail_at;
    Built built = build(text, 1 << 20, &budget);
    EXPECT_FALSE(built.ok) << c.fail_at;
    EXPECT_EQ(built.status, c.status) << c.fail_at;
    EXPECT_EQ(built.dictionary.words, nullptr) << c.fail_at;
    EXPECT_EQ(built.dictionary.counts, nullptr) << c.fail_at;
    EXPECT_EQ(built.dictionary.size, 0u) << c.fail_at;
  }
}

TEST(BuildDictionary, FailingToGrowTheArraysNamesItsStep) {
  std::string text;
  // 101 different words are one more than the first capacity, so both arrays grow once.
  for (int i = 0; i < 101; ++i) text += "w" + std::to_string(i) + " ";
  // Count the allocations of a build that succeeds, then fail the array growth.
  AllocationBudget counting;
  ASSERT_TRUE(build(text, 1 << 20, &counting).ok);
  int found = 0;
  for (long k = 1; k <= counting.made; ++k) {
    AllocationBudget budget;
    budget.fail_at = k;
    Built built = build(text, 1 << 20, &budget);
    // Each k up to the counted total is an allocation the build needs, so none may fail unnoticed.
    ASSERT_FALSE(built.ok) << k;
    EXPECT_EQ(built.dictionary.words, nullptr);
    // Bit 1 records a failed growth of the words, bit 2 of the counts; 3 at the end means both
    // were met, wherever they fall in the sequence.
    if (built.status == BUILD_NO_MEMORY_WORDS_GROWTH) found |= 1;
    if (built.status == BUILD_NO_MEMORY_COUNTS_GROWTH) found |= 2;
  }
  EXPECT_EQ(found, 3);
}

TEST(Dictionary, ReleaseFreesEverythingAndCanBeRepeated) {
  Built built = build("a b c");
  release_dictionary(built.dictionary);
  EXPECT_EQ(built.dictionary.words, nullptr);
  EXPECT_EQ(built.dictionary.counts, nullptr);
  EXPECT_EQ(built.dictionary.size, 0u);
  EXPECT_EQ(built.dictionary.capacity, 0u);
  // The second call gets the null pointers and zero sizes the first one left.
  release_dictionary(built.dictionary);
}

}  // namespace
