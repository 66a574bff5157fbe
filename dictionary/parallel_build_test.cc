// The build on several threads against the build on one: the same entries in
// the same order, the same counts and the same encoding, for random texts
// and random sequences of texts, with the parts forced small so that their
// edges fall everywhere; each failed allocation reported as on one thread.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "awkward_text.h"
#include "dictionaries.h"
#include "dictionary/dictionary.h"
#include "reference.h"

using namespace std::string_literals;

namespace {

const unsigned JOBS[] = {1, 2, 3, 7, 16};
const std::size_t PART_SIZES[] = {1, 2, 5, 64, 4096, std::size_t{1} << 20};

// The texts of a build, each read from a file of its bytes in reads of
// `max_read` bytes; `regular`: files whose parts the threads read themselves.
class Files : public TextSequence {
 public:
  Files(const std::vector<std::string>& raws, std::size_t max_read, bool regular = false) {
    for (const std::string& raw : raws) {
      auto file = std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, max_read);
      file->regular_file = regular;
      sources_.push_back(std::make_unique<TextSource>(std::move(file), TextReader::DEFAULT_BLOCK_SIZE));
    }
  }
  TextSource* next() override { return next_ < sources_.size() ? sources_[next_++].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<TextSource>> sources_;
  std::size_t next_ = 0;
};

struct Built {
  BuildStatus status;
  Entries entries;
  bool utf8;
  bool operator==(const Built&) const = default;
};

Built build(const std::vector<std::string>& raws, unsigned jobs, std::size_t max_read = 1 << 20,
            AllocationBudget* budget = nullptr, bool regular = false) {
  Files files(raws, max_read, regular);
  Dictionary dictionary;
  const BuildStatus status = build_dictionary(files, dictionary, budget, jobs);
  return {status, entries_of(dictionary), dictionary.utf8};
}

class PartSize : public testing::Test {
 protected:
  void TearDown() override { dictionary_part_size = saved_; }
  std::size_t saved_ = dictionary_part_size;
};

// What lies at a part's edge: CR LF, a byte-order mark, a stray byte, a
// UTF-8 sequence, a word of one byte, a zero byte, an empty text, one long
// word; in UTF-8 and in Windows-1251.
std::string awkward_pieces(std::mt19937& random, std::size_t words) {
  const std::string pieces[] = {"\r\n", "\xEF\xBB\xBF", "\xE9", "\xD0\x94\xD0\xBE\xD0\xBC", "\xD0\xB4\xD0\xBE\xD0\xBC",
                                "a", "A", "\xC4\xEE\xEC", "\xE4\xEE\xEC", std::string(1, '\0'), "word", "WORD",
                                std::string(300, 'q'), "\xD0", "\x90"};
  const char separators[] = " \n.,!?";
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    text += pieces[random() % std::size(pieces)];
    if (random() % 3 != 0) text += separators[random() % (sizeof separators - 1)];
  }
  return text;
}

// One text and several, each against the one-thread build and the plain
// reading, with parts from one byte up.
TEST_F(PartSize, EveryNumberOfThreadsGivesTheOneThreadDictionary) {
  std::mt19937 random(29);
  std::vector<std::vector<std::string>> corpora;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) corpora.push_back({make_text(seed, 3000 * seed, 61, true)});
  for (int round = 0; round < 12; ++round) {
    std::vector<std::string> texts;
    for (std::size_t n = 1 + random() % 6; n > 0; --n) {
      const unsigned kind = random() % 7;
      texts.push_back(kind == 0   ? ""s
                      : kind == 1 ? "\xEF\xBB\xBF"s + awkward_pieces(random, random() % 50)
                      : kind == 2 ? std::string(2000, 'x')
                      : kind == 3 ? std::string(3000, ' ')
                                  : awkward_pieces(random, random() % 400));
    }
    corpora.push_back(texts);
  }
  corpora.push_back({std::string(5000, '.'), "\n\n"s});  // separators alone: no entry
  for (const std::vector<std::string>& texts : corpora) {
    dictionary_part_size = std::size_t{1} << 20;
    const Built one = build(texts, 1);
    ASSERT_EQ(one.status, BUILD_DONE);
    if (texts.size() == 1) {
      EXPECT_EQ(one.entries, reference::dictionary_of(reference::file_text(texts[0])));
    }
    for (std::size_t part_size : PART_SIZES) {
      dictionary_part_size = part_size;
      for (unsigned jobs : JOBS) {
        for (std::size_t max_read : {std::size_t{7}, std::size_t{1} << 20}) {
          for (bool regular : {false, true}) {
            SCOPED_TRACE(testing::Message() << texts.size() << " texts, parts of " << part_size << ", " << jobs
                                            << " threads, reads of " << max_read << (regular ? ", regular files" : ""));
            ASSERT_EQ(build(texts, jobs, max_read, nullptr, regular), one);
          }
        }
      }
    }
  }
}

// A text whose encoding the votes of all its parts decide, whichever part
// holds them: UTF-8 with a byte-order mark against as many stray bytes as
// its letters and one more.
TEST_F(PartSize, TheEncodingIsDecidedOverAllTheParts) {
  const std::string utf8 = "\xD0\x94\xD0\xBE\xD0\xBC \xD0\xB4\xD0\xBE\xD0\xBC ";  // Дом дом: six sequences
  const std::vector<std::vector<std::string>> cases = {
      {"\xEF\xBB\xBF" + utf8, std::string(6, '\xE9') + " a"},          // 6 + 1 against 6: UTF-8
      {"\xEF\xBB\xBF" + utf8, std::string(7, '\xE9') + " a"},          // 7 against 7: Windows-1251
      {utf8 + std::string(100, 'z') + " " + std::string(5, '\xE9')},   // UTF-8
      {std::string(6, '\xE9') + " " + std::string(100, 'z') + " " + utf8},  // Windows-1251
  };
  for (const auto& texts : cases) {
    dictionary_part_size = std::size_t{1} << 20;
    const Built one = build(texts, 1);
    for (std::size_t part_size : PART_SIZES) {
      dictionary_part_size = part_size;
      for (unsigned jobs : JOBS) ASSERT_EQ(build(texts, jobs), one) << "parts of " << part_size << ", " << jobs;
    }
  }
}

// Each allocation of a build on three threads failing in turn: a failure of
// the build's steps, nothing left, and the next build into the same
// dictionary whole.
TEST_F(PartSize, EachFailedAllocationOnThreadsIsReportedAndLeavesNothing) {
  dictionary_part_size = 512;
  std::mt19937 random(7);
  const std::vector<std::string> texts = {awkward_pieces(random, 600), awkward_pieces(random, 300)};
  const Built one = build(texts, 1);
  AllocationBudget counting;
  ASSERT_EQ(build(texts, 3, 1 << 20, &counting), one);
  ASSERT_GT(counting.made, 50);
  for (long k = 1; k <= counting.made; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << counting.made);
    AllocationBudget budget{k, 0};
    Files files(texts, 1 << 20);
    Dictionary dictionary;
    const BuildStatus status = build_dictionary(files, dictionary, &budget, 3);
    if (budget.made < k) {
      ASSERT_EQ(status, BUILD_DONE);  // the threads took another way to the same dictionary
      continue;
    }
    ASSERT_GE(status, BUILD_NO_MEMORY_DICTIONARY);
    ASSERT_EQ(dictionary.words, nullptr);
    ASSERT_EQ(dictionary.counts, nullptr);
    ASSERT_EQ(dictionary.size, 0u);
    Files again(texts, 1 << 20);
    ASSERT_EQ(build_dictionary(again, dictionary, nullptr, 3), BUILD_DONE);
    ASSERT_EQ(entries_of(dictionary), one.entries);
  }
}

// Regular files, read by the threads: a byte 0x1A ends a file's text in
// whichever part it falls, a text after it is read on; a file in UTF-16 is
// decoded as it is read in turn; a part's end is found past long words that
// reach over several of the reads that look for it. Each as the file read
// in turn on one thread.
TEST_F(PartSize, RegularFilesReadOnThreadsGiveTheOneThreadDictionary) {
  std::mt19937 random(1);
  const std::string many = awkward_pieces(random, 3000);
  const std::string utf16 = "\xFF\xFE"s + std::string("D\0o\0m\0 \0d\0o\0m\0\r\0\n\0x\0", 18);
  std::string long_words;
  for (std::size_t length : {4094, 4095, 4096, 4097, 8191, 8192, 12289}) long_words += std::string(length, 'w') + " x ";
  const std::vector<std::vector<std::string>> cases = {
      {"a b\x1A c d"},
      {"\x1A word"},
      {"\xEF\xBB\xBF\x1A"},
      {"\xEF\xBB\x1A\xBF"},
      {"cr\r\x1A\n end"},
      {many.substr(0, 5000) + "\x1A" + many.substr(5000), "after the end " + many.substr(0, 2000)},
      {many + "\x1A", many.substr(100) + "\x1A" + many},
      {utf16, many.substr(0, 3000), "\xFE\xFF"s + std::string("\0a\0 \0b", 6)},
      {long_words},
      {"\xEF\xBB\xBF", "", "\xEF\xBB\xBF" + long_words},
  };
  for (const auto& texts : cases) {
    dictionary_part_size = std::size_t{1} << 20;
    const Built one = build(texts, 1);
    ASSERT_EQ(one.status, BUILD_DONE);
    for (std::size_t part_size : PART_SIZES) {
      dictionary_part_size = part_size;
      for (unsigned jobs : JOBS) {
        for (std::size_t max_read : {std::size_t{5}, std::size_t{1} << 20}) {
          SCOPED_TRACE(testing::Message() << texts.size() << " texts, " << texts[0].size() << " bytes first, parts of "
                                          << part_size << ", " << jobs << " threads, reads of " << max_read);
          ASSERT_EQ(build(texts, jobs, max_read, nullptr, true), one);
        }
      }
    }
  }
}

// A read error in any text ends the build with nothing, on any number of
// threads: in a long word, where a regular file's part is looked for its
// end, and among short ones, where its part is read.
TEST_F(PartSize, AReadErrorLeavesNothing) {
  dictionary_part_size = 16;
  std::string short_words;
  for (int i = 0; i < 2000; ++i) short_words += "ab ";
  for (unsigned jobs : JOBS) {
    for (const std::string& raw : {std::string(5000, 'a') + " b c d", short_words}) {
      for (bool regular : {false, true}) {
        auto failing = std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, 100);
        failing->fail_after = 3000;
        failing->regular_file = regular;
        TextSource first(std::make_unique<ScriptedInput>(std::vector<std::string>{"one two three "}), 4096);
        TextSource second(std::move(failing), 256);
        struct Two : TextSequence {
          TextSource* texts[2];
          int next_text = 0;
          TextSource* next() override { return next_text < 2 ? texts[next_text++] : nullptr; }
        } two;
        two.texts[0] = &first;
        two.texts[1] = &second;
        Dictionary dictionary;
        EXPECT_EQ(build_dictionary(two, dictionary, nullptr, jobs), BUILD_READ_ERROR) << jobs << " threads";
        EXPECT_EQ(dictionary.words, nullptr);
        EXPECT_EQ(dictionary.size, 0u);
      }
    }
  }
}

// One regular file on two threads, a half each: cut where CR LF, a byte
// 0x1A, a byte-order mark or a long word lies at the middle, with parts
// small enough for the halves to be taken; a file in UTF-16, one too small
// and one of separators alone too. Each as the file read in turn on one.
TEST_F(PartSize, OneFileInTwoHalvesGivesTheOneThreadDictionary) {
  std::mt19937 random(36);
  const std::string many = awkward_pieces(random, 4000);
  const std::string half(many.size() / 2, 'h');
  std::vector<std::string> cases = {
      many,
      "\xEF\xBB\xBF" + many,
      many.substr(0, 3000) + "\x1A" + many,                       // ends in the first half
      many + "\x1A" + many.substr(0, 3000),                       // and in the second
      half + "\r\n" + half,                                      // CR LF at the cut
      half + "\r" + std::string(9, '\r') + "\n" + half + "\r",  // CRs held from read to read, one last
      std::string(30000, 'w') + " x " + std::string(30000, 'W'),   // a long word over the middle
      "\xFF\xFE"s + std::string("D\0o\0m\0 \0d\0o\0m\0\r\0\n\0", 16) + std::string(20000, 'x'),
      std::string(20000, '.'),
      "a b",
  };
  for (std::size_t i = 0; i < 12; ++i) {
    cases.push_back(awkward_pieces(random, 500 + random() % 5000));
  }
  for (const std::string& raw : cases) {
    dictionary_part_size = std::size_t{1} << 20;
    const Built one = build({raw}, 1);
    ASSERT_EQ(one.status, BUILD_DONE);
    for (std::size_t part_size : {std::size_t{1}, std::size_t{64}, std::size_t{1000}, std::size_t{1} << 20}) {
      dictionary_part_size = part_size;
      for (std::size_t max_read : {std::size_t{5}, std::size_t{1} << 20}) {
        SCOPED_TRACE(testing::Message() << raw.size() << " bytes, parts of " << part_size << ", reads of " << max_read);
        auto file = std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, max_read);
        file->regular_file = true;
        TextSource source(std::move(file), TextReader::DEFAULT_BLOCK_SIZE);
        Dictionary dictionary;
        const BuildStatus status = build_dictionary(source, dictionary, nullptr, 2);
        ASSERT_EQ((Built{status, entries_of(dictionary), dictionary.utf8}), one);
      }
    }
  }
}

// The halves' build when each of its allocations fails in turn, and when a
// read fails in either half: a failure, nothing left.
TEST_F(PartSize, TwoHalvesThatFailLeaveNothing) {
  dictionary_part_size = 64;
  std::mt19937 random(5);
  const std::string raw = awkward_pieces(random, 1500);
  const auto build_two = [&](AllocationBudget* budget, long fail_after, Dictionary& dictionary) {
    auto file = std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, 1 << 20);
    file->regular_file = true;
    file->fail_after = fail_after;
    TextSource source(std::move(file), TextReader::DEFAULT_BLOCK_SIZE);
    return build_dictionary(source, dictionary, budget, 2);
  };
  AllocationBudget counting;
  Dictionary whole;
  ASSERT_EQ(build_two(&counting, -1, whole), BUILD_DONE);
  ASSERT_EQ(entries_of(whole), build({raw}, 1).entries);
  ASSERT_GT(counting.made, 20);
  for (long k = 1; k <= counting.made; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << counting.made);
    AllocationBudget budget{k, 0};
    Dictionary dictionary;
    const BuildStatus status = build_two(&budget, -1, dictionary);
    if (budget.made < k) {
      ASSERT_EQ(status, BUILD_DONE);
      continue;
    }
    ASSERT_GE(status, BUILD_NO_MEMORY_DICTIONARY);
    ASSERT_EQ(dictionary.words, nullptr);
    ASSERT_EQ(dictionary.size, 0u);
  }
  for (long fail_after : {long{1}, static_cast<long>(raw.size() / 4), static_cast<long>(raw.size() * 3 / 4)}) {
    Dictionary dictionary;
    EXPECT_EQ(build_two(nullptr, fail_after, dictionary), BUILD_READ_ERROR) << "failing after " << fail_after;
    EXPECT_EQ(dictionary.words, nullptr);
    EXPECT_EQ(dictionary.size, 0u);
  }
}

}  // namespace
