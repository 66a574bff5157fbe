#include "text_stats/counts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "awkward_text.h"
#include "both_loops.h"
#include "console/text_source.h"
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

INSTANTIATE_TEST_SUITE_P(
    Texts, Counts,
    testing::Values(CountCase{"", 0, 0}, CountCase{"Hello world.", 2, 1}, CountCase{"Hello world.\n", 2, 2},
                    CountCase{"a,b", 2, 1}, CountCase{"...", 0, 0}, CountCase{"Hi!? Yes", 2, 2},
                    CountCase{"Mr. Smith: hi", 3, 3}, CountCase{"word", 1, 1}, CountCase{"\n", 0, 1},
                    CountCase{"a\xFF" "b c", 2, 1}, CountCase{"don't-stop \"now\"", 2, 1},
                    // Every separator, each between two letters.
                    CountCase{"a\tb\nc d!e(f)g,h.i/j:k;l?m[n\\o]p{q}r", 18, 5},
                    // CR is a word byte on its own, but CR LF is one line end.
                    CountCase{"a \r b", 3, 1}, CountCase{"a\r\nb\r\n", 2, 1}, CountCase{"\r\n\r\n", 0, 1},
                    CountCase{"x\r", 1, 1}, CountCase{std::string("a\0b", 3), 1, 1},
                    // Nothing after 0x1A belongs to a file's text.
                    CountCase{"one two\x1Athree four.", 2, 1}));

// The fast counts against the two-state machine: a run of bytes outside the
// boundaries is counted where a boundary closes it, and at the end of the text.

using reference::count_runs;
using reference::ends_sentence;
using reference::separates_words;
using reference::text_as_read;

class CountLoops : public BothLoops {};

TEST_P(CountLoops, MatchTheTwoStateMachine) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    std::string text = text_as_read(raw, true);
    auto words = file_source(raw, reading);
    EXPECT_EQ(count_words(*words), count_runs(text, separates_words));
    auto sentences = file_source(raw, reading);
    EXPECT_EQ(count_sentences(*sentences), count_runs(text, ends_sentence));
  });
}

// Every split of a text into two blocks, so that a run starts and ends at
// every offset of the 64-byte groups the vector loop takes.
TEST_P(CountLoops, RunCounterAcrossEverySplit) {
  std::string text = text_as_read(make_text(99, 300, 5, false), true);
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t split = 0; split <= text.size(); ++split) {
    for (const ByteTable* boundaries : {&WORD_SEPARATORS, &SENTENCE_ENDS}) {
      RunCounter counter(*boundaries);
      counter.add(data, split);
      counter.add(data + split, text.size() - split);
      auto reference = count_runs(text, boundaries == &WORD_SEPARATORS ? separates_words : ends_sentence);
      ASSERT_EQ(counter.total(), reference) << "split at " << split;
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
