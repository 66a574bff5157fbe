#include "dictionary/corpus_merge.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>
#include <vector>

#include "dictionary/builder.h"
#include "dictionary/parallel_build.h"
#include "dictionary/word_pool.h"
#include "host/host.h"

FileBuilder::FileBuilder() = default;

FileBuilder::~FileBuilder() = default;

BuildStatus FileBuilder::build(TextSource& source) {
  if (builder_ != nullptr) {
    builder_->start_again();
  } else {
    release_dictionary(dictionary_);
    if (pool_ == nullptr) pool_ = std::make_unique<WordPool>();
    builder_ = std::make_unique<Builder>(dictionary_, nullptr);
    builder_->keep_words_in(pool_.get());
    if (!builder_->start(random_seed())) return failed(builder_->status());
  }
  const BuildStatus read = builder_->read_text(source);
  if (read != BUILD_DONE) return failed(read);
  if (!builder_->finish()) return failed(builder_->status());
  dictionary_.utf8 = builder_->is_utf8();
  return BUILD_DONE;
}

bool FileBuilder::ascii() const {
  if (builder_ == nullptr) return false;
  const Utf8Counts& votes = builder_->votes();
  return votes.well_formed + votes.ill_formed == 0;
}

// A build that failed starts the next file with a builder of its own.
BuildStatus FileBuilder::failed(BuildStatus status) {
  builder_.reset();
  release_dictionary(dictionary_);
  return status;
}

namespace {

// Where an entry of a shard first appears (its text's number, then its
// place in the text) and in how many texts: kept side by side, as a
// look-up needs both.
struct Tally {
  std::uint64_t first;
  std::int64_t range;
};

}  // namespace

// A shard, its entries' tallies, and the lock of the thread that adds to it.
struct ShardedMerge::Lane {
  Lane() = default;
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;
  ~Lane() { std::free(tallies); }

  std::mutex lock;
  std::unique_ptr<Shard> shard;
  bool started = false;
  Tally* tallies = nullptr;
  std::size_t tally_capacity = 0;
};

ShardedMerge::ShardedMerge(std::size_t shards, unsigned threads, AllocationBudget* budget)
    : lanes_(new Lane[shards > 0 ? shards : 1]),
      count_(shards > 0 ? shards : 1),
      threads_(threads > 0 ? threads : 1),
      budget_(budget),
      seed_(random_seed()) {
  for (std::size_t s = 0; s < count_; ++s) lanes_[s].shard = std::make_unique<Shard>(budget_);
}

// The shards of a merge that was never taken, as when an add threw, give
// back what they hold.
ShardedMerge::~ShardedMerge() {
  for (std::size_t s = 0; s < count_; ++s) {
    if (lanes_[s].shard != nullptr) release_dictionary(lanes_[s].shard->entries);
  }
}

namespace {

// An entry of a text on its way to its shard.
struct Incoming {
  const unsigned char* word;
  std::size_t length;
  std::uint32_t hash;
  std::uint32_t entry;
};

}  // namespace

// A text's entries are grouped by shard first, then each shard takes its
// own under its lock, the shards in turn from one that depends on the text,
// so that threads adding at the same time seldom wait for the same lock.
void ShardedMerge::add(const Dictionary& dictionary, std::uint32_t text) {
  const WordHashKey key = WordHashKey::from_seed(seed_);
  // Filled before they are read, so taken without being cleared first.
  std::unique_ptr<Incoming[]> incoming(new Incoming[dictionary.size]);
  std::unique_ptr<Incoming[]> in_order(new Incoming[dictionary.size]);
  std::vector<std::size_t> starts(count_ + 1, 0);
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    const auto* word = reinterpret_cast<const unsigned char*>(dictionary.words[i]);
    const std::size_t length = std::strlen(dictionary.words[i]);
    in_order[i] = {word, length, hash_word(word, length, key), static_cast<std::uint32_t>(i)};
    ++starts[shard_of(in_order[i].hash, count_) + 1];
  }
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t i = 0; i < dictionary.size; ++i) incoming[next[shard_of(in_order[i].hash, count_)]++] = in_order[i];
  for (std::size_t turn = 0; turn < count_; ++turn) {
    const std::size_t s = (turn + text) % count_;
    if (starts[s] == starts[s + 1]) continue;
    Lane& lane = lanes_[s];
    std::lock_guard<std::mutex> guard(lane.lock);
    Shard& shard = *lane.shard;
    if (!lane.started) {
      BuildStatus status = shard.table.start(seed_);
      if (status == BUILD_DONE) status = shard.table.start_counts();
      if (status != BUILD_DONE) {
        // Started again by the next text that comes to this shard.
        shard.table.index.release();
        release_dictionary(shard.entries);
        throw std::bad_alloc();
      }
      lane.started = true;
    }
    // A shard of a large corpus is far larger than the caches, and a word
    // found waits for its slot, then for its entry's place in the word
    // array, then for the word's bytes: each is fetched some words ahead of
    // its look-up, the slot first, the word last, each step once the one
    // before it is in the cache.
    constexpr std::size_t AHEAD = 4;
    const std::size_t last = starts[s + 1];
    const WordIndex& index = shard.table.index;
    for (std::size_t j = starts[s]; j < last; ++j) {
      if (j + 3 * AHEAD < last) __builtin_prefetch(&index.slots[incoming[j + 3 * AHEAD].hash & index.mask]);
      if (j + 2 * AHEAD < last) {
        const std::uint32_t plus_one = index.slots[incoming[j + 2 * AHEAD].hash & index.mask].entry_plus_one;
        if (plus_one != 0) __builtin_prefetch(&shard.entries.words[plus_one - 1]);
      }
      if (j + AHEAD < last) {
        __builtin_prefetch(incoming[j + AHEAD].word);
        const std::uint32_t plus_one = index.slots[incoming[j + AHEAD].hash & index.mask].entry_plus_one;
        if (plus_one != 0) {
          __builtin_prefetch(shard.entries.words[plus_one - 1]);
          __builtin_prefetch(&shard.entries.counts[plus_one - 1]);
          __builtin_prefetch(&lane.tallies[plus_one - 1]);
        }
      }
      const Incoming& word = incoming[j];
      const std::uint64_t first = (std::uint64_t{text} << 32) | word.entry;
      const std::int64_t range = dictionary.ranges != nullptr ? dictionary.ranges[word.entry] : 1;
      const std::size_t before = shard.entries.size;
      std::size_t entry = 0;
      if (shard.table.count(word.word, word.length, word.hash, dictionary.counts[word.entry], entry) != BUILD_DONE) {
        throw std::bad_alloc();
      }
      if (shard.entries.size != before) {
        if (!grow_block(lane.tallies, lane.tally_capacity, before + 1)) throw std::bad_alloc();
        lane.tallies[entry] = {first, range};
        continue;
      }
      Tally& tally = lane.tallies[entry];
      tally.range += range;
      if (first < tally.first) tally.first = first;
    }
  }
}

namespace {

// Puts a shard's entries in the order of their first appearance, which the
// texts' coming in any order left them out of, and gives them their first
// places and ranges from `tallies`.
bool order_shard(Shard& shard, const Tally* tallies) {
  Dictionary& d = shard.entries;
  const std::size_t size = d.size;
  std::vector<std::uint32_t> order;
  std::vector<char*> words;
  std::vector<std::int64_t> counts;
  try {
    order.resize(size);
    words.resize(size);
    counts.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!grow_block(shard.first_at, shard.first_at_capacity, size) ||
      !grow_block(shard.ranges, shard.ranges_capacity, size)) {
    return false;
  }
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return tallies[a].first < tallies[b].first; });
  for (std::size_t i = 0; i < size; ++i) words[i] = d.words[order[i]];
  std::copy(words.begin(), words.end(), d.words);
  for (std::size_t i = 0; i < size; ++i) counts[i] = d.counts[order[i]];
  std::copy(counts.begin(), counts.end(), d.counts);
  for (std::size_t i = 0; i < size; ++i) {
    shard.first_at[i] = tallies[order[i]].first;
    shard.ranges[i] = tallies[order[i]].range;
  }
  return true;
}

}  // namespace

Dictionary ShardedMerge::take(bool utf8) {
  std::vector<std::unique_ptr<Shard>> shards(count_);
  for (std::size_t s = 0; s < count_; ++s) {
    shards[s] = std::move(lanes_[s].shard);
    shards[s]->table.index.release();
  }
  std::vector<char> ordered(count_, 0);
  run_on_threads(threads_, [&](std::size_t k) {
    for (std::size_t s = k; s < count_; s += threads_) {
      Lane& lane = lanes_[s];
      ordered[s] = order_shard(*shards[s], lane.tallies) ? 1 : 0;
      std::free(lane.tallies);
      lane.tallies = nullptr;
      lane.tally_capacity = 0;
    }
  });
  if (std::find(ordered.begin(), ordered.end(), 0) != ordered.end()) {
    for (std::unique_ptr<Shard>& shard : shards) release_dictionary(shard->entries);
    throw std::bad_alloc();
  }
  Dictionary result;
  if (lay_out_shards(shards.data(), count_, false, utf8, result, budget_, true) != BUILD_DONE) {
    release_dictionary(result);
    throw std::bad_alloc();
  }
  result.utf8 = utf8;
  for (std::size_t s = 0; s < count_; ++s) {
    lanes_[s].shard = std::make_unique<Shard>(budget_);
    lanes_[s].started = false;
  }
  return result;
}
