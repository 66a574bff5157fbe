// The dictionaries of many texts merged on threads, the texts coming in any
// order, against the plain merge of them one after another: the same words,
// counts and ranges in the order of first appearance; each failed allocation
// ends in std::bad_alloc and keeps nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "dictionary/corpus_merge.h"
#include "dictionary/word_hash.h"

namespace {

using Entry = std::tuple<std::string, std::int64_t, std::int64_t>;  // word, count, range
using Entries = std::vector<Entry>;

// A text's dictionary as a build leaves it: each word stored with zeros up
// to a whole eight, no ranges unless `with_ranges`.
Dictionary dictionary_of(const Entries& entries, bool with_ranges) {
  Dictionary d;
  const std::size_t capacity = std::max<std::size_t>(Dictionary::GROWTH_STEP, entries.size());
  d.words = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
  d.counts = static_cast<std::int64_t*>(std::calloc(capacity, sizeof(std::int64_t)));
  if (with_ranges) d.ranges = static_cast<std::int64_t*>(std::calloc(capacity, sizeof(std::int64_t)));
  d.capacity = capacity;
  for (const auto& [word, count, range] : entries) {
    d.words[d.size] = static_cast<char*>(std::calloc(stored_size_of(word.size()), 1));
    std::memcpy(d.words[d.size], word.data(), word.size());
    d.counts[d.size] = count;
    if (with_ranges) d.ranges[d.size] = range;
    ++d.size;
  }
  d.utf8 = true;
  return d;
}

Entries entries_of(const Dictionary& d) {
  Entries entries;
  for (std::size_t i = 0; i < d.size; ++i) {
    entries.emplace_back(d.words[i], d.counts[i], d.ranges != nullptr ? d.ranges[i] : -1);
  }
  return entries;
}

// The texts merged one after another, as a corpus merges them.
Entries merged_in_turn(const std::vector<Entries>& texts, const std::vector<bool>& with_ranges) {
  Entries merged;
  std::map<std::string, std::size_t> place;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (const auto& [word, count, range] : texts[t]) {
      const std::int64_t r = with_ranges[t] ? range : 1;
      const auto [at, added] = place.emplace(word, merged.size());
      if (added) {
        merged.emplace_back(word, count, r);
      } else {
        std::get<1>(merged[at->second]) += count;
        std::get<2>(merged[at->second]) += r;
      }
    }
  }
  return merged;
}

// Random texts' dictionaries over one vocabulary of words short and long
// (the index keeps a word's first eight bytes, so words that share them
// matter), some texts empty.
std::vector<Entries> random_texts(std::mt19937& random, std::size_t count, std::vector<bool>& with_ranges) {
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t shape = random() % 4;
    std::string word = shape == 0 ? std::string(1, static_cast<char>('a' + random() % 26))
                       : shape == 1 ? "prefixed" + std::to_string(random() % 5000)
                                    : "w" + std::to_string(random());
    if (shape == 3) word += "\xD0\xB4\xD0\xBE\xD0\xBC" + std::string(random() % 20, 'z');
    vocabulary.push_back(word);
  }
  std::vector<Entries> texts(count);
  with_ranges.assign(count, false);
  for (std::size_t t = 0; t < count; ++t) {
    with_ranges[t] = random() % 3 == 0;
    if (random() % 10 == 0) continue;
    std::map<std::string, bool> seen;
    for (std::size_t n = random() % 2000; n > 0; --n) {
      const std::string& word = vocabulary[random() % vocabulary.size()];
      if (!seen.emplace(word, true).second) continue;
      texts[t].emplace_back(word, 1 + random() % 1000, 1 + random() % 5);
    }
  }
  return texts;
}

// Adds every text on `threads` threads, each taking the texts in a shuffled
// order from a shared list; true when no add threw.
bool add_on_threads(ShardedMerge& merge, const std::vector<Dictionary>& dictionaries, unsigned threads,
                    std::mt19937& random) {
  std::vector<std::uint32_t> order(dictionaries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> failed = false;
  std::vector<std::thread> workers;
  for (unsigned k = 0; k < threads; ++k) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < order.size();) {
        try {
          merge.add(dictionaries[order[i]], order[i]);
        } catch (const std::bad_alloc&) {
          failed = true;
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  return !failed;
}

TEST(ShardedMerge, TextsInAnyOrderOnAnyThreadsMergeAsInTurn) {
  std::mt19937 random(30);
  for (const unsigned threads : {1u, 2u, 3u, 7u, 16u}) {
    for (const std::size_t shards : {std::size_t{1}, std::size_t{5}, std::size_t{32}}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << shards << " shards");
      std::vector<bool> with_ranges;
      const std::vector<Entries> texts = random_texts(random, 1 + random() % 60, with_ranges);
      std::vector<Dictionary> dictionaries;
      for (std::size_t t = 0; t < texts.size(); ++t) dictionaries.push_back(dictionary_of(texts[t], with_ranges[t]));
      ShardedMerge merge(shards, threads);
      ASSERT_TRUE(add_on_threads(merge, dictionaries, threads, random));
      const Dictionary merged = merge.take(true);
      EXPECT_TRUE(merged.utf8);
      EXPECT_GE(merged.capacity, merged.size);
      EXPECT_TRUE(entries_of(merged) == merged_in_turn(texts, with_ranges)) << "the merge differs";
    }
  }
}

TEST(ShardedMerge, NoTextGivesAnEmptyDictionaryWithItsArrays) {
  ShardedMerge merge(4, 2);
  const Dictionary merged = merge.take(false);
  EXPECT_EQ(merged.size, 0u);
  EXPECT_NE(merged.words, nullptr);
  EXPECT_NE(merged.ranges, nullptr);
  EXPECT_FALSE(merged.utf8);
}

// Every allocation of the merge made to fail in turn, on three threads: the
// merge throws std::bad_alloc from an add or from take, and what it took is
// given back (the sanitizers' run finds what is not).
TEST(ShardedMerge, EachFailedAllocationThrows) {
  std::mt19937 random(31);
  std::vector<bool> with_ranges;
  const std::vector<Entries> texts = random_texts(random, 12, with_ranges);
  std::vector<Dictionary> dictionaries;
  for (std::size_t t = 0; t < texts.size(); ++t) dictionaries.push_back(dictionary_of(texts[t], with_ranges[t]));
  AllocationBudget counting;
  {
    ShardedMerge merge(6, 3, &counting);
    ASSERT_TRUE(add_on_threads(merge, dictionaries, 3, random));
    merge.take(true);
  }
  ASSERT_GT(counting.made, 10);
  for (long k = 1; k <= counting.made; k += 1 + counting.made / 200) {
    SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << counting.made);
    AllocationBudget budget{k, 0};
    ShardedMerge merge(6, 3, &budget);
    bool thrown = !add_on_threads(merge, dictionaries, 3, random);
    if (!thrown) {
      try {
        merge.take(true);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
    }
    // The threads' order changes how many allocations are made, and the
    // k-th may come after the last one.
    if (budget.made >= k) {
      EXPECT_TRUE(thrown);
    }
  }
}

}  // namespace
