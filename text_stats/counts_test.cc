#include "text_stats/counts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/text_source.h"
#include "fake_host.h"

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

}  // namespace
