// The word hash against a text made to defeat it: words that all share their
// hash under the fixed seed the index once used build with as few look-ups
// of the index's slots as random words of the same shape, and the dictionary
// is the same whatever the run's key.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "colliding_words.h"
#include "dictionary/builder.h"
#include "fake_host.h"

namespace {

struct Built {
  std::vector<std::pair<std::string, std::int64_t>> entries;
  std::uint64_t probes = 0;
};

// Builds the dictionary of `words`, each given twice, one per line, with the
// hash keyed by `seed`.
Built build(const std::vector<std::string>& words, std::uint64_t seed) {
  std::string text;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& word : words) text += word + '\n';
  }
  Dictionary dictionary;
  Built built;
  {
    Builder builder(dictionary, nullptr);
    EXPECT_TRUE(builder.start(seed));
    EXPECT_TRUE(builder.add_text(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    EXPECT_TRUE(builder.finish());
    built.probes = builder.probes();
  }
  for (std::size_t i = 0; i < dictionary.size; ++i) built.entries.emplace_back(dictionary.words[i], dictionary.counts[i]);
  release_dictionary(dictionary);
  return built;
}

constexpr std::size_t WORDS = 1 << 14;
constexpr std::size_t CHUNKS = 15;  // 120-byte words

TEST(WordHash, TheAttackersWordsAllShareTheFixedHash) {
  const std::vector<std::string> words = colliding::same_hash_words(WORDS, CHUNKS);
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), WORDS);
  for (const std::string& word : words) ASSERT_EQ(colliding::fixed_hash(word), colliding::fixed_hash(words[0])) << word;
}

// Under the fixed hash the words would take WORDS^2 / 2 probes, 134 million;
// keyed, about as many as random words, a few per look-up.
TEST(WordHash, WordsMadeToCollideBuildAsFastAsRandomWords) {
  const std::vector<std::string> colliding_words = colliding::same_hash_words(WORDS, CHUNKS);
  const std::vector<std::string> random_words = colliding::random_words(WORDS, CHUNKS, 2024);
  for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x9E3779B97F4A7C15ULL}, random_seed()}) {
    SCOPED_TRACE(seed);
    const Built attacked = build(colliding_words, seed);
    const Built random = build(random_words, seed);
    ASSERT_EQ(attacked.entries.size(), WORDS);
    ASSERT_EQ(random.entries.size(), WORDS);
    EXPECT_LT(attacked.probes, 2 * random.probes);
    EXPECT_LT(random.probes, 8 * 2 * WORDS);
  }
}

// The key changes where the words lie in the index, never the dictionary.
TEST(WordHash, TheDictionaryIsTheSameWhateverTheKey) {
  std::vector<std::string> words = colliding::random_words(3000, 1, 7);
  for (std::size_t i = 0; i < words.size(); i += 3) words[i].resize(1 + i % 7);
  const Built first = build(words, 0);
  for (std::uint64_t seed : {std::uint64_t{1}, ~std::uint64_t{0}, random_seed()}) {
    EXPECT_EQ(build(words, seed).entries, first.entries) << seed;
  }
}

}  // namespace
