// The reader's rule's dictionary read as it comes, in parts on threads,
// against the same rule over the whole text in memory: the same entries in
// the same order, the same counts and the same encoding, for random texts
// whose parts are forced small so that their edges fall everywhere, and
// whose encoding the whole text decides otherwise than its first part.
#include "letters/reader_build.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dictionaries.h"
#include "letters/reader_dictionary.h"
#include "io/text_block.h"

namespace {

const unsigned JOBS[] = {1, 2, 3, 7, 16};
const std::size_t PART_SIZES[] = {1, 2, 5, 64, 4096};

class ReaderParts : public testing::Test {
 protected:
  void TearDown() override { reader_part_size = saved_; }
  std::size_t saved_ = reader_part_size;
};

TextSource source_of(const std::string& raw, std::size_t max_read) {
  return TextSource(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, max_read), 256);
}

struct Built {
  BuildStatus status;
  Entries entries;
  bool utf8;
};

// The rule over the whole text, as the summary and the menu read it.
Built whole(const std::string& raw, bool digits) {
  TextSource source = source_of(raw, 1 << 20);
  TextBlock text;
  EXPECT_TRUE(text.append(source));
  const LetterRule rule{letter_encoding_of(text.data(), text.size(), text.marks()), digits};
  Dictionary dictionary;
  const BuildStatus status = build_reader_dictionary(text.data(), text.size(), rule, dictionary);
  return {status, entries_of(dictionary), dictionary.utf8};
}

Built in_parts(const std::string& raw, bool digits, unsigned jobs, std::size_t max_read) {
  TextSource source = source_of(raw, max_read);
  Dictionary dictionary;
  const BuildStatus status = build_reader_dictionary(source, digits, jobs, dictionary);
  return {status, entries_of(dictionary), dictionary.utf8};
}

// Letters of every kind beside what joins, ends and separates them: ASCII
// in both cases, Cyrillic in UTF-8 and in Windows-1251, ’ and the hyphens,
// digits, a combining accent, stray bytes and a sequence cut short, blanks
// of every kind, CR LF, a zero byte, a byte-order mark, and a long word.
const std::vector<std::string> UTF8_PIECES = {
    "word", "WORD", "don't", "co-op", "a", "\xD0\x94\xD0\xBE\xD0\xBC", "\xD0\xB4\xD0\xBE\xD0\xBC",
    "\xD0\xBB\xD0\xB5\xD0\xBA\xD0\xB0-\xD0\xBF\xD0\xBE", "don\xE2\x80\x99t", "x\xE2\x80\x90y", "1st", "3.50", "a1b2",
    "\xD0\xB8\xCC\x8F", "\xCE\x91\xCE\xB8", "\xE9", "\xD0", "\xF0\x9F\x98\x80", std::string(3000, 'q')};
const std::vector<std::string> WINDOWS_1251_PIECES = {"\xC4\xEE\xEC", "\xE4\xEE\xEC", "\xA8\xEB\xEA\xE0", "\xB8",
                                                       "\xEB\xE5\xEA\xE0-\xEF\xEE", "word", "\x92", "\xE9\xE9"};
const std::vector<std::string> BETWEEN = {" ", "\n", "\r\n", "\t", "-", "'", "--", ". ", "\xE2\x80\xA6 ", "\xC2\xA0",
                                          "\xE2\x80\x9E", std::string(1, '\0'), "\xEF\xBB\xBF", ",", ""};

std::string random_text(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += pieces[random() % pieces.size()];
    text += BETWEEN[random() % BETWEEN.size()];
  }
  return text;
}

TEST_F(ReaderParts, ThreadsAndPartsOfEverySizeGiveTheWholeTextsDictionary) {
  std::mt19937 random(31);
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) {
    texts.push_back(random_text(random, UTF8_PIECES, 300));
    texts.push_back(random_text(random, WINDOWS_1251_PIECES, 300));
  }
  // A first part of one encoding and a whole text of the other, either
  // way, and ASCII before either.
  texts.push_back(random_text(random, UTF8_PIECES, 20) + random_text(random, WINDOWS_1251_PIECES, 600));
  texts.push_back(random_text(random, WINDOWS_1251_PIECES, 20) + random_text(random, UTF8_PIECES, 600));
  texts.push_back("plain ascii words, don't stop " + random_text(random, WINDOWS_1251_PIECES, 200));
  texts.push_back(std::string(5000, 'a') + " " + random_text(random, UTF8_PIECES, 100));
  texts.push_back("\xEF\xBB\xBF" + random_text(random, WINDOWS_1251_PIECES, 3));
  texts.push_back("");
  texts.push_back("   \n\n");
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (bool digits : {false, true}) {
      const Built one = whole(texts[t], digits);
      ASSERT_EQ(one.status, BUILD_DONE);
      for (std::size_t part_size : PART_SIZES) {
        reader_part_size = part_size;
        for (unsigned jobs : JOBS) {
          const Built got = in_parts(texts[t], digits, jobs, 1 + random() % 700);
          SCOPED_TRACE(testing::Message() << "text " << t << ", digits " << digits << ", parts of " << part_size
                                          << ", " << jobs << " threads");
          ASSERT_EQ(got.status, BUILD_DONE);
          ASSERT_EQ(got.entries, one.entries);
          ASSERT_EQ(got.utf8, one.utf8);
        }
      }
    }
  }
}

// The same on a text large enough that each thread's table holds thousands
// of words, which the tables lay together by shares of their hashes.
TEST_F(ReaderParts, ManyDistinctWordsOnManyThreads) {
  std::mt19937 random(7);
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    std::string word;
    for (std::size_t n = 1 + random() % 9; n > 0; --n) word += static_cast<char>('a' + random() % 26);
    text += (random() % 5 == 0 ? "\xD0\x96" : "") + word + (random() % 7 == 0 ? "\n" : " ");
  }
  const Built one = whole(text, false);
  for (std::size_t part_size : {std::size_t{97}, std::size_t{4096}}) {
    reader_part_size = part_size;
    for (unsigned jobs : JOBS) {
      const Built got = in_parts(text, false, jobs, 65536);
      ASSERT_EQ(got.status, BUILD_DONE) << jobs;
      ASSERT_EQ(got.entries, one.entries) << jobs << " threads, parts of " << part_size;
    }
  }
}

// A text all of ASCII, read from masks of 64 bytes: a joiner, a word's
// start and its end at every place around the masks' edges, and random
// texts of ASCII alone, whatever the size of the parts.
TEST_F(ReaderParts, AsciiWordsAtEveryPlaceOfTheMasks) {
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < 140; ++at) {
    for (const char* around : {"a-b", "a'b", "a--b", "-ab", "ab-", "a b", "A'", "9-9", "x\ny"}) {
      texts.push_back(std::string(at, 'q') + around + std::string(at % 3, 'z') + " end");
      texts.push_back(std::string(at, ' ') + around);
    }
  }
  std::mt19937 random(64);
  const std::vector<std::string> ascii = {"word", "WORD", "don't", "co-op", "a", "1st", "3.50", "a1b2", "x-", "'y",
                                          std::string(200, 'Q')};
  for (int i = 0; i < 30; ++i) texts.push_back(random_text(random, ascii, 200));
  for (const std::string& text : texts) {
    for (bool digits : {false, true}) {
      const Built one = whole(text, digits);
      for (std::size_t part_size : {std::size_t{64}, std::size_t{1} << 20}) {
        reader_part_size = part_size;
        const Built got = in_parts(text, digits, 1 + random() % 3, 1 + random() % 300);
        ASSERT_EQ(got.entries, one.entries) << text << ", digits " << digits << ", parts of " << part_size;
      }
    }
  }
}

// A read error ends the build with nothing, on any number of threads.
TEST_F(ReaderParts, AReadErrorLeavesNothing) {
  reader_part_size = 16;
  for (unsigned jobs : JOBS) {
    auto failing = std::make_unique<ScriptedInput>(std::vector<std::string>{std::string(5000, 'a') + " b c d"}, 100);
    failing->fail_after = 3000;
    TextSource source(std::move(failing), 256);
    Dictionary dictionary;
    EXPECT_EQ(build_reader_dictionary(source, false, jobs, dictionary), BUILD_READ_ERROR) << jobs << " threads";
    EXPECT_EQ(dictionary.words, nullptr);
    EXPECT_EQ(dictionary.size, 0u);
  }
}

}  // namespace
