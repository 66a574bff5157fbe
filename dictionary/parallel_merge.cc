// The threads' collections merged into one dictionary. Each collector folds
// its own entries and sorts them by shard (by the high bits of their hash);
// each shard is merged by one thread, collector after collector, an entry
// keeping the earliest place in the text where it came; each shard sorts its
// entries by that place, and the shards are laid out together in that order,
// a range of places to each thread.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dictionary/entry_table.h"
#include "dictionary/parallel_build.h"
#include "dictionary/word_hash.h"

void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& task) {
  std::vector<std::thread> threads;
  try {
    threads.reserve(count);
  } catch (const std::bad_alloc&) {
  }
  for (std::size_t k = 1; k < count; ++k) {
    bool started = false;
    if (threads.size() < threads.capacity()) {
      try {
        threads.emplace_back([&task, k] { task(k); });
        started = true;
      } catch (const std::system_error&) {
      }
    }
    if (!started) task(k);
  }
  if (count > 0) task(0);
  for (std::thread& thread : threads) thread.join();
}

Collector::~Collector() {
  std::free(runs);
  std::free(places);
  std::free(hashes);
  std::free(shard_start);
}

void collect_part(Collector& c, const unsigned char* bytes, std::size_t size, std::uint32_t number,
                  std::uint64_t seed, AllocationBudget* budget) {
  if (c.status != BUILD_DONE) return;
  if (c.builder == nullptr) {
    c.builder.reset(new (std::nothrow) Builder(c.entries, budget));
    if (c.builder == nullptr) {
      c.status = BUILD_NO_MEMORY_DICTIONARY;
      return;
    }
    if (!c.builder->start(seed)) {
      c.status = c.builder->status();
      return;
    }
  }
  if (c.run_count == c.run_capacity) {
    const std::size_t larger = std::max<std::size_t>(64, 2 * c.run_capacity);
    auto* grown = static_cast<std::uint64_t*>(std::realloc(c.runs, larger * sizeof(std::uint64_t)));
    if (grown == nullptr) {
      c.status = BUILD_NO_MEMORY_WORDS_GROWTH;
      return;
    }
    c.runs = grown;
    c.run_capacity = larger;
  }
  c.runs[c.run_count++] = std::uint64_t{number} << 32 | c.entries.size;
  if (!c.builder->add_text(bytes, size) || !c.builder->end_text()) c.status = c.builder->status();
  c.votes = c.builder->votes();
}

namespace {

inline std::size_t shard_of(std::uint32_t hash, std::size_t shards) {
  return static_cast<std::size_t>((std::uint64_t{hash} * shards) >> 32);
}

constexpr std::uint64_t LOW_HALF = 0xFFFFFFFFu;

// The entries of one shard: each with the earliest place it came at, then
// their numbers in the order of those places.
struct Shard {
  explicit Shard(AllocationBudget* budget) : table(entries, budget) {}
  Shard(const Shard&) = delete;
  Shard& operator=(const Shard&) = delete;
  ~Shard() {
    std::free(first_at);
    std::free(order);
  }

  Dictionary entries;
  EntryTable table;
  std::uint64_t* first_at = nullptr;
  std::uint32_t* order = nullptr;
  BuildStatus status = BUILD_DONE;
};

// A collector's entries folded, hashed and grouped by shard. Its builder's
// index and buffers go first, as only its entries are needed now.
void sort_by_shard(Collector& c, std::size_t shards, bool fold, bool utf8, const WordHashKey& key) {
  c.builder.reset();
  const std::size_t n = c.entries.size;
  c.places = static_cast<std::uint64_t*>(std::malloc((n + 1) * sizeof(std::uint64_t)));
  c.hashes = static_cast<std::uint32_t*>(std::malloc((n + 1) * sizeof(std::uint32_t)));
  c.shard_start = static_cast<std::size_t*>(std::calloc(shards + 1, sizeof(std::size_t)));
  std::unique_ptr<std::uint32_t[]> hashes(new (std::nothrow) std::uint32_t[n + 1]);
  if (c.places == nullptr || c.hashes == nullptr || c.shard_start == nullptr || hashes == nullptr) {
    c.status = BUILD_NO_MEMORY_WORDS_GROWTH;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    char* word = c.entries.words[i];
    const std::size_t length = fold ? settle_word(word, utf8) : std::strlen(word);
    hashes[i] = hash_word(reinterpret_cast<const unsigned char*>(word), length, key);
    ++c.shard_start[shard_of(hashes[i], shards) + 1];
  }
  for (std::size_t s = 0; s < shards; ++s) c.shard_start[s + 1] += c.shard_start[s];
  std::unique_ptr<std::size_t[]> next(new (std::nothrow) std::size_t[shards]);
  if (next == nullptr) {
    c.status = BUILD_NO_MEMORY_WORDS_GROWTH;
    return;
  }
  std::copy(c.shard_start, c.shard_start + shards, next.get());
  std::size_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (run + 1 < c.run_count && (c.runs[run + 1] & LOW_HALF) <= i) ++run;
    const std::size_t at = next[shard_of(hashes[i], shards)]++;
    c.places[at] = (c.runs[run] & ~LOW_HALF) | i;
    c.hashes[at] = hashes[i];
  }
}

// One shard's entries from every collector, in turn: a new word becomes the
// shard's, one already there adds its count and may bring an earlier place.
void merge_shard(Shard& shard, std::size_t which, std::unique_ptr<Collector>* collectors, std::size_t count,
                 std::uint64_t seed) {
  shard.status = shard.table.start(seed);
  if (shard.status == BUILD_DONE) shard.status = shard.table.start_counts();
  if (shard.status != BUILD_DONE) return;
  std::size_t capacity = 0;
  for (std::size_t w = 0; w < count; ++w) {
    capacity += collectors[w]->shard_start[which + 1] - collectors[w]->shard_start[which];
  }
  shard.first_at = static_cast<std::uint64_t*>(std::malloc((capacity + 1) * sizeof(std::uint64_t)));
  if (shard.first_at == nullptr) {
    shard.status = BUILD_NO_MEMORY_WORDS_GROWTH;
    return;
  }
  for (std::size_t w = 0; w < count; ++w) {
    Collector& c = *collectors[w];
    for (std::size_t j = c.shard_start[which]; j < c.shard_start[which + 1]; ++j) {
      const std::size_t i = c.places[j] & LOW_HALF;
      char*& word = c.entries.words[i];
      bool taken = false;
      std::size_t entry = 0;
      shard.status = shard.table.take(word, std::strlen(word), c.entries.counts[i], c.hashes[j], &taken, &entry);
      if (shard.status != BUILD_DONE) return;
      if (taken) {
        word = nullptr;  // the shard's now
        shard.first_at[entry] = c.places[j];
      } else {
        shard.first_at[entry] = std::min(shard.first_at[entry], c.places[j]);
      }
    }
  }
  shard.table.index.release();
}

// The shard's entries in the order of their places.
void order_shard(Shard& shard) {
  const std::size_t n = shard.entries.size;
  shard.order = static_cast<std::uint32_t*>(std::malloc((n + 1) * sizeof(std::uint32_t)));
  if (shard.order == nullptr) {
    shard.status = BUILD_NO_MEMORY_WORDS_GROWTH;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) shard.order[i] = static_cast<std::uint32_t>(i);
  const std::uint64_t* first_at = shard.first_at;
  std::sort(shard.order, shard.order + n,
            [first_at](std::uint32_t a, std::uint32_t b) { return first_at[a] < first_at[b]; });
}

// Where in shard `s`'s order the places from `place` on begin.
std::size_t lower_place(const Shard& shard, std::uint64_t place) {
  const std::uint64_t* first_at = shard.first_at;
  return static_cast<std::size_t>(
      std::lower_bound(shard.order, shard.order + shard.entries.size, place,
                       [first_at](std::uint32_t entry, std::uint64_t p) { return first_at[entry] < p; }) -
      shard.order);
}

}  // namespace

BuildStatus merge_collectors(std::unique_ptr<Collector>* collectors, std::size_t count, std::size_t shards,
                             bool fold, bool utf8, std::uint64_t seed, Dictionary& result,
                             AllocationBudget* budget) {
  const WordHashKey key = WordHashKey::from_seed(seed);
  run_on_threads(count, [&](std::size_t w) { sort_by_shard(*collectors[w], shards, fold, utf8, key); });
  for (std::size_t w = 0; w < count; ++w) {
    if (collectors[w]->status != BUILD_DONE) return collectors[w]->status;
  }
  std::vector<std::unique_ptr<Shard>> parts;
  try {
    for (std::size_t s = 0; s < shards; ++s) parts.push_back(std::make_unique<Shard>(budget));
  } catch (const std::bad_alloc&) {
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  run_on_threads(shards, [&](std::size_t s) { merge_shard(*parts[s], s, collectors, count, seed); });
  for (const auto& shard : parts) {
    if (shard->status != BUILD_DONE) return shard->status;
  }
  // The words the shards did not take are freed by the thread that made
  // them, as the allocator frees fastest so.
  run_on_threads(std::max(count, shards), [&](std::size_t k) {
    if (k < count) release_dictionary(collectors[k]->entries);
    if (k < shards) order_shard(*parts[k]);
  });
  std::size_t total = 0;
  std::size_t largest = 0;
  for (std::size_t s = 0; s < shards; ++s) {
    if (parts[s]->status != BUILD_DONE) return parts[s]->status;
    total += parts[s]->entries.size;
    if (parts[s]->entries.size > parts[largest]->entries.size) largest = s;
  }
  if (total > WordIndex::MAX_ENTRIES) return BUILD_NO_MEMORY_WORDS_GROWTH;
  const std::size_t capacity =
      std::max<std::size_t>(1, (total + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP) *
      Dictionary::GROWTH_STEP;
  Dictionary& d = result;
  d.words = static_cast<char**>(allocate(budget, capacity * sizeof(char*)));
  if (d.words == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  d.counts = static_cast<std::int64_t*>(allocate(budget, capacity * sizeof(std::int64_t)));
  if (d.counts == nullptr) return BUILD_NO_MEMORY_COUNTS_GROWTH;
  std::memset(d.counts, 0, capacity * sizeof(std::int64_t));
  d.capacity = capacity;
  // The places are cut into ranges at the largest shard's quantiles, and
  // each range is laid out by one thread from every shard's entries in it.
  const std::size_t ranges = shards;
  std::unique_ptr<std::size_t[]> from(new (std::nothrow) std::size_t[(ranges + 1) * shards]);
  std::unique_ptr<std::size_t[]> heads(new (std::nothrow) std::size_t[ranges * shards]);
  std::unique_ptr<std::size_t[]> out(new (std::nothrow) std::size_t[ranges + 1]());
  if (from == nullptr || heads == nullptr || out == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  const Shard& sample = *parts[largest];
  for (std::size_t r = 0; r <= ranges; ++r) {
    for (std::size_t s = 0; s < shards; ++s) {
      std::size_t at = parts[s]->entries.size;
      if (r == 0) {
        at = 0;
      } else if (r < ranges) {
        at = lower_place(*parts[s], sample.first_at[sample.order[r * sample.entries.size / ranges]]);
      }
      from[r * shards + s] = at;
      out[r] += at;
    }
  }
  run_on_threads(ranges, [&](std::size_t r) {
    std::size_t* head = &heads[r * shards];
    std::copy(&from[r * shards], &from[(r + 1) * shards], head);
    const std::size_t* end = &from[(r + 1) * shards];
    for (std::size_t at = out[r]; at < out[r + 1]; ++at) {
      std::size_t best = shards;
      std::uint64_t least = 0;
      for (std::size_t s = 0; s < shards; ++s) {
        if (head[s] == end[s]) continue;
        const std::uint64_t place = parts[s]->first_at[parts[s]->order[head[s]]];
        if (best == shards || place < least) {
          best = s;
          least = place;
        }
      }
      Dictionary& in = parts[best]->entries;
      const std::uint32_t entry = parts[best]->order[head[best]++];
      d.words[at] = std::exchange(in.words[entry], nullptr);
      d.counts[at] = in.counts[entry];
    }
  });
  d.size = total;
  d.utf8 = utf8;
  return BUILD_DONE;
}
