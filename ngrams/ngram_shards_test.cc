// The n-grams of a text counted in parts on threads and gathered by shards,
// against the same text read by one counter from start to end: the same
// sequences in the same order with the same counts, for random texts whose
// parts are forced small so that their cuts fall beside every kind of
// sentence end, separator, line end and encoding.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dictionaries.h"
#include "ngrams/ngrams.h"

namespace {

const unsigned JOBS[] = {1, 2, 3, 7, 16};
const std::size_t PART_SIZES[] = {1, 2, 3, 7, 64, 4096};

class NgramParts : public testing::Test {
 protected:
  void TearDown() override { ngram_part_size = saved_; }
  std::size_t saved_ = ngram_part_size;
};

std::string random_text(std::mt19937& random, std::size_t count, const std::vector<std::string>& words,
                        const std::vector<std::string>& between) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += words[random() % words.size()];
    text += between[random() % between.size()];
  }
  return text;
}

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The dictionary's rule: words of either case, UTF-8 and Windows-1251
// letters, stray bytes and zero bytes, which cut a word short, and long
// words alike in their first eight bytes, which every part must tell apart
// as the others do; and between them every separator, each sentence end,
// CR LF, and nothing at all.
const std::vector<std::string> PLAIN_WORDS = {"the", "The", "SON", "of", "a", "\xD0\x94\xD0\xBE\xD0\xBC",
                                              "\xD0\xB4\xD0\xBE\xD0\xBC", "\xC4\xEE\xEC", "\xE4\xEE\xEC", "\xFF",
                                              "x\xD0", "ab\0cd", "3.50", "understanding", "UNDERSTANDING",
                                              "understandable", "abcdefghXY", "abcdefghZY"};
const std::vector<std::string> PLAIN_BETWEEN = {" ", " ", "\n", "\r\n", ". ", ".", "!", "?", ":", ", ", "\t",
                                                ";", "", "(", "]", "\\", "/", ". . ", "\r"};

Entries plain_ngrams(const std::vector<NgramText>& texts, unsigned n, unsigned jobs) {
  Dictionary result;
  build_ngrams(texts, n, jobs, result);
  return entries_of(result);
}

TEST_F(NgramParts, PlainPartsOnThreadsGiveTheOneCountersSequences) {
  std::mt19937 random(32);
  for (int round = 0; round < 4; ++round) {
    const std::string text = random_text(random, 250 + 150 * round, PLAIN_WORDS, PLAIN_BETWEEN);
    for (unsigned n = FEWEST_NGRAM_WORDS; n <= MOST_NGRAM_WORDS; ++n) {
      ngram_part_size = text.size() + 1;
      const Entries expected = plain_ngrams({{bytes_of(text), text.size()}}, n, 1);
      if (n <= 3) {
        ASSERT_FALSE(expected.empty());
      }
      for (const std::size_t part : PART_SIZES) {
        for (const unsigned jobs : JOBS) {
          SCOPED_TRACE("round " + std::to_string(round) + ", n " + std::to_string(n) + ", part " +
                       std::to_string(part) + ", jobs " + std::to_string(jobs));
          ngram_part_size = part;
          ASSERT_EQ(plain_ngrams({{bytes_of(text), text.size()}}, n, jobs), expected);
        }
      }
    }
  }
}

// Texts one after another are a text whose sentence ends between them, and
// their byte-order marks vote for UTF-8 as the dictionary's do.
TEST_F(NgramParts, SeveralTextsInPartsAreTheTextsOneAfterAnother) {
  std::mt19937 random(33);
  const std::string one = random_text(random, 400, PLAIN_WORDS, PLAIN_BETWEEN);
  const std::string two = random_text(random, 300, PLAIN_WORDS, PLAIN_BETWEEN);
  const std::string both = one + "." + two;
  for (const std::uint64_t marks : {0, 1000}) {
    ngram_part_size = both.size() + 1;
    const Entries expected = plain_ngrams({{bytes_of(both), both.size(), marks}}, 2, 1);
    for (const std::size_t part : PART_SIZES) {
      for (const unsigned jobs : JOBS) {
        SCOPED_TRACE("part " + std::to_string(part) + ", jobs " + std::to_string(jobs));
        ngram_part_size = part;
        ASSERT_EQ(plain_ngrams({{bytes_of(one), one.size(), marks / 2}, {bytes_of(two), two.size(), marks / 2}}, 2, jobs),
                  expected);
      }
    }
  }
}

// The reader's rule: words of both encodings, and between them what may end
// a sentence or not: runs of ends, ends before a closing quote or bracket,
// before a line end, and ends with no word since the last; joiners before
// line ends; full stops inside numbers and names.
const std::vector<std::string> READER_WORDS = {"word", "Word", "don't", "co-op", "a", "\xD0\x94\xD0\xBE\xD0\xBC",
                                               "\xD0\xB4\xD0\xBE\xD0\xBC", "don\xE2\x80\x99t", "3.50", "example.com",
                                               "x1", "\xE9", "\xC4\xEE\xEC"};
const std::vector<std::string> READER_BETWEEN = {" ",     "\n",   "\r\n", ". ",   ".\n", "! ", "?\r\n", "... ", ".. . ",
                                                 ".",     "!",    "?",    ".\" ", ".) ", "-\n", "-",     "' ",   "\xE2\x80\xA6 ",
                                                 ". . ", "\t?\t", ", ",   ":",    "",     "3. ", "-. ",   ".\xC2\xA0",
                                                 ".:",    ".-\n", "?'",  "!,"};

Entries by_one_counter(const std::string& text, LetterRule rule, unsigned n) {
  NgramCounter counter(n);
  count_reader_ngrams(bytes_of(text), text.size(), rule, counter);
  Dictionary result;
  counter.take(result, rule.encoding == LETTERS_UTF8);
  return entries_of(result);
}

TEST_F(NgramParts, ReaderPartsOnThreadsGiveTheOneCountersSequences) {
  std::mt19937 random(33);
  for (int round = 0; round < 6; ++round) {
    // A text that starts and ends at a cut, and one that ends in a word.
    const std::string text = ". " + random_text(random, 300 + 100 * round, READER_WORDS, READER_BETWEEN) +
                             (round % 2 == 0 ? ". " : "last");
    for (const LetterEncoding encoding : {LETTERS_UTF8, LETTERS_WINDOWS_1251}) {
      for (const bool digits : {false, true}) {
        const LetterRule rule{encoding, digits};
        for (const unsigned n : {2u, 3u, 5u}) {
          const Entries expected = by_one_counter(text, rule, n);
          ASSERT_FALSE(expected.empty());
          for (const std::size_t part : PART_SIZES) {
            for (const unsigned jobs : JOBS) {
              SCOPED_TRACE("round " + std::to_string(round) + ", n " + std::to_string(n) + ", part " +
                           std::to_string(part) + ", jobs " + std::to_string(jobs) + ", encoding " +
                           std::to_string(encoding) + ", digits " + std::to_string(digits));
              ngram_part_size = part;
              Dictionary result;
              build_reader_ngrams(bytes_of(text), text.size(), rule, n, jobs, result);
              EXPECT_EQ(result.utf8, encoding == LETTERS_UTF8);
              ASSERT_EQ(entries_of(result), expected);
            }
          }
        }
      }
    }
  }
}

TEST_F(NgramParts, TextsWithNoCutOrNoSequence) {
  const std::vector<std::string> texts = {"", ". . .", "one", "one two", "one. two", "a.b. c-\nd! e? f\xE2\x80\xA6 g",
                                          std::string(5000, 'q') + " end", "a" + std::string(3000, '.') + "b c"};
  for (const std::string& text : texts) {
    ngram_part_size = text.size() + 1;
    const Entries plain = plain_ngrams({{bytes_of(text), text.size()}}, 2, 1);
    ngram_part_size = 1;
    for (const unsigned jobs : JOBS) {
      SCOPED_TRACE("\"" + text.substr(0, 20) + "\", jobs " + std::to_string(jobs));
      Dictionary result;
      build_reader_ngrams(bytes_of(text), text.size(), {}, 2, jobs, result);
      EXPECT_EQ(entries_of(result), by_one_counter(text, {}, 2));
      EXPECT_EQ(plain_ngrams({{bytes_of(text), text.size()}}, 2, jobs), plain);
    }
  }
}

}  // namespace
