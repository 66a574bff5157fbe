#include "text_stats/counts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "awkward_text.h"
#include "both_loops.h"
#include "io/text_source.h"
#include "fake_host.h"
#include "reference.h"
#include "text_stats/class_masks.h"

namespace {

struct Counted {
  std::uint64_t words;
  std::uint64_t sentences;
};

Counted count_file(const std::string& content, std::size_t max_read = 1 << 20) {
  auto words_file = std::make_unique<ScriptedInput>(std::vector<std::string>{content}, max_read);
  auto sentences_file = std::make_unique<ScriptedInput>(std::vector<std::string>{content}, max_read);
  TextSource for_words(std::move(words_file), 64);
  TextSource for_sentences(std::move(sentences_file), 64);
  return {count_words(for_words), count_sentences(for_sentences)};
}

struct CountCase {
  std::string text;
  std::uint64_t words;
  std::uint64_t sentences;
};

class Counts : public testing::TestWithParam<CountCase> {};

TEST_P(Counts, OfTexts) {
  const CountCase& c = GetParam();
  for (std::size_t max_read : {1, 3, 1 << 20}) {
    Counted counted = count_file(c.text, max_read);
    EXPECT_EQ(counted.words, c.words) << "text: \"" << c.text << "\" max_read " << max_read;
    EXPECT_EQ(counted.sentences, c.sentences) << "text: \"" << c.text << "\" max_read " << max_read;
  }
}

// A sentence is a stretch with at least one word byte in it, closed by a run
// of sentence ends or by the end of the text; blanks, line ends and the other
// separators neither open nor make one. A byte-order mark at the start of a
// text is no part of a word or a sentence.
INSTANTIATE_TEST_SUITE_P(
    Texts, Counts,
    testing::Values(CountCase{"", 0, 0}, CountCase{"Hello world.", 2, 1}, CountCase{"Hello world.\n", 2, 1},
                    CountCase{"a,b", 2, 1}, CountCase{"...", 0, 0}, CountCase{"Hi!? Yes", 2, 2},
                    CountCase{"Mr. Smith: hi", 3, 3}, CountCase{"word", 1, 1}, CountCase{"\n", 0, 0},
                    CountCase{"Wait . . . no.", 2, 2}, CountCase{"(Hi.)", 1, 1}, CountCase{" \t\n()[]{},;/\\", 0, 0},
                    CountCase{"One.\n\nTwo.\n", 2, 2},
                    CountCase{"a\xFF" "b c", 2, 1}, CountCase{"don't-stop \"now\"", 2, 1},
                    // Every separator, each between two letters.
                    CountCase{"a\tb\nc d!e(f)g,h.i/j:k;l?m[n\\o]p{q}r", 18, 5},
                    // CR is a word byte on its own, but CR LF is one line end.
                    CountCase{"a \r b", 3, 1}, CountCase{"a\r\nb\r\n", 2, 1}, CountCase{"\r\n\r\n", 0, 0},
                    CountCase{"x\r", 1, 1}, CountCase{std::string("a\0b", 3), 1, 1},
                    // Nothing after 0x1A belongs to a file's text.
                    CountCase{"one two\x1Athree four.", 2, 1},
                    // A byte-order mark at the start, alone, before a line end or
                    // a full stop; anywhere else it is three word bytes.
                    CountCase{"\xEF\xBB\xBFHi. There", 2, 2}, CountCase{"\xEF\xBB\xBF", 0, 0},
                    CountCase{"\xEF\xBB\xBF\n", 0, 0}, CountCase{"\xEF\xBB\xBF.x", 1, 1},
                    CountCase{"\xEF\xBB", 1, 1}, CountCase{"a \xEF\xBB\xBF b", 3, 1},
                    CountCase{"\xEF\xBB\xBF\xEF\xBB\xBF", 1, 1}));

// The fast counts against the plain readings, one byte at a time.

using reference::count_runs;
using reference::separates_words;
using reference::text_as_read;

class CountLoops : public BothLoops {};

TEST_P(CountLoops, MatchTheTwoStateMachine) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    std::string text = reference::file_text(raw);
    auto words = file_source(raw, reading);
    EXPECT_EQ(count_words(*words), reference::count_words(text));
    auto sentences = file_source(raw, reading);
    EXPECT_EQ(count_sentences(*sentences), reference::count_sentences(text));
  });
}

// Every split of a text into two blocks, so that a run starts and ends at
// every offset of the 64-byte groups the vector loop takes.
TEST_P(CountLoops, CountersAcrossEverySplit) {
  std::string text = "x" + reference::file_text(make_text(99, 300, 5, false));
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t split = 0; split <= text.size(); ++split) {
    RunCounter words(WORD_SEPARATORS);
    words.add(data, split);
    words.add(data + split, text.size() - split);
    ASSERT_EQ(words.total(), reference::count_words(text)) << "split at " << split;
    SentenceCounter sentences;
    sentences.add(data, split);
    sentences.add(data + split, text.size() - split);
    ASSERT_EQ(sentences.total(), reference::count_sentences(text)) << "split at " << split;
  }
}

// Sentence ends and other separators in runs that cross the 64-byte groups of
// the vector loop, and a run of separators that fills whole groups.
TEST_P(CountLoops, SentencesAcrossLongRunsOfSeparators) {
  for (const std::string& gap : {std::string(200, ' '), std::string(130, ' ') + "." + std::string(70, '\n'),
                                 std::string(63, '(') + "!" + std::string(64, ')'), std::string(256, '.')}) {
    for (std::size_t lead = 0; lead < 70; ++lead) {
      const std::string text = std::string(lead, 'a') + gap + "b" + gap;
      SentenceCounter counter;
      counter.add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
      ASSERT_EQ(counter.total(), reference::count_sentences(text)) << "lead " << lead << ", gap " << gap.size();
    }
  }
}

// A class that the two 16-entry tables cannot hold falls back to the table.
TEST_P(CountLoops, AClassOfNineHighHalvesIsCountedByTheTable) {
  ByteTable wide{};
  for (int high = 0; high < 9; ++high) wide[high * 16 + 1] = true;
  ASSERT_FALSE(make_nibble_class(wide).exact);
  ASSERT_TRUE(make_nibble_class(WORD_SEPARATORS).exact);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7 % 256);
  RunCounter counter(wide);
  counter.add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  EXPECT_EQ(counter.total(), count_runs(text, [](unsigned char c) { return c % 16 == 1 && c < 144; }));
}

INSTANTIATE_TEST_SUITE_P(, CountLoops, EACH_LOOP, loop_name);

}  // namespace
