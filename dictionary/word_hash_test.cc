// The word hash against a text made to defeat it: words that all share their
// hash under the fixed seed the index once used build with as few look-ups
// of the index's slots as random words of the same shape, and the dictionary
// is the same whatever the run's key.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "colliding_words.h"
#include "dictionary/builder.h"
#include "dictionary/wide_math.h"
#include "dictionary/word_hash.h"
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

// The product by halves, which 32-bit targets use, against products worked
// out apart: the carries out of the middle column at their largest.
TEST(WideMath, TheProductByHalvesIsTheFullProduct) {
  struct Case {
    std::uint64_t a, b, high, low;
  };
  const Case cases[] = {
      {0, 0xFFFFFFFFFFFFFFFFULL, 0, 0},
      {1, 0xFFFFFFFFFFFFFFFFULL, 0, 0xFFFFFFFFFFFFFFFFULL},
      {0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFEULL, 1},
      {0x00000000FFFFFFFFULL, 0xFFFFFFFF00000000ULL, 0xFFFFFFFEULL, 0x100000000ULL},
      {0x0000000100000000ULL, 0x0000000100000000ULL, 1, 0},
      {0x8000000000000001ULL, 0x8000000000000001ULL, 0x4000000000000001ULL, 1},
      {0x9E3779B97F4A7C15ULL, 0xBF58476D1CE4E5B9ULL, 0x7641F3080FF92329ULL, 0xD67411C46C86742DULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " * " << c.b);
    for (const WideNumber product : {multiply_wide_by_halves(c.a, c.b), multiply_wide(c.a, c.b),
                                     multiply_wide_by_halves(c.b, c.a)}) {
      EXPECT_EQ(product.high, c.high);
      EXPECT_EQ(product.low, c.low);
    }
  }
#ifdef __SIZEOF_INT128__
  std::mt19937_64 random(2027);
  for (int i = 0; i < 100000; ++i) {
    // Whole numbers, and numbers with long runs of ones or zeros.
    std::uint64_t a = random(), b = random();
    if (i % 3 == 1) a |= ~std::uint64_t{0} << (random() % 64);
    if (i % 3 == 2) b >>= random() % 64;
    __extension__ const unsigned __int128 full = static_cast<unsigned __int128>(a) * b;
    const WideNumber product = multiply_wide_by_halves(a, b);
    ASSERT_EQ(product.low, static_cast<std::uint64_t>(full)) << a << " * " << b;
    ASSERT_EQ(product.high, static_cast<std::uint64_t>(full >> 64)) << a << " * " << b;
  }
#endif
}

TEST(WideMath, SixtyFourBitsFromAnyPlaceOfAPair) {
  const std::uint64_t low = 0x0123456789ABCDEFULL, high = 0xFEDCBA9876543210ULL;
  EXPECT_EQ(bits_of_pair(low, high, 0), low);
  EXPECT_EQ(bits_of_pair(low, high, 4), 0x00123456789ABCDEULL);
  EXPECT_EQ(bits_of_pair(low, high, 32), 0x7654321001234567ULL);
  EXPECT_EQ(bits_of_pair(low, high, 63), 0xFDB97530ECA86420ULL);
  EXPECT_EQ(bits_of_pair(0, 1, 1), 0x8000000000000000ULL);
}

// A word's hash under one key is the same on every architecture (these were
// taken from an x86-64 build), so that a build for a 32-bit target puts the
// same words in the same slots, and its dictionary lists them alike.
TEST(WordHash, AWordsHashIsTheSameOnEveryArchitecture) {
  const WordHashKey key = WordHashKey::from_seed(0x0123456789ABCDEFULL);
  EXPECT_EQ(key.start, 0x157A3807A48FAA9DULL);
  EXPECT_EQ(key.multiplier, 0xD573529B34A1D093ULL);
  EXPECT_EQ(key.finish, 0xAF90B72E996DCCBFULL);
  const std::pair<std::string, std::uint32_t> cases[] = {
      {"", 0xB853F704u},
      {"a", 0x4286BEAAu},
      {"dumata", 0xE165C2FAu},
      {"abcdefgh", 0x1B61C163u},
      {"\xD0\xB4\xD1\x83\xD0\xBC\xD0\xB0\xD1\x82\xD0\xB0", 0xBE89D7B5u},
      {"a word longer than sixteen bytes", 0x7D7C7DEFu},
  };
  for (const auto& [word, hash] : cases) {
    const std::string readable = word + std::string(16, '\0');  // eight bytes readable past every eight
    EXPECT_EQ(hash_word(reinterpret_cast<const unsigned char*>(readable.data()), word.size(), key), hash) << word;
  }
}

}  // namespace
