// The end of a build on several threads, once the encoding is decided: each
// shard's words take their final form on a thread of their own, and the
// entries that became one word are merged, a group of their hashes to each
// thread, so that the calling thread has no look-up of its own left to do.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "dictionary/parallel_build.h"
#include "dictionary/utf8.h"

namespace {

// Blocks of malloc's, each given back when it goes.
struct Blocks {
  explicit Blocks(std::size_t blocks) : at(new (std::nothrow) void*[blocks]()), count(blocks) {}
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  ~Blocks() {
    if (at == nullptr) return;
    for (std::size_t k = 0; k < count; ++k) std::free(at[k]);
  }
  std::unique_ptr<void*[]> at;
  std::size_t count;
};

// The entries of one group of hashes, merged by the thread of the group:
// the settled words are looked at shard after shard, each found again by
// its place among all the shards' entries (`first`: where each shard's
// entries start). Of two that are the same word, the one whose first
// occurrence came first keeps both counts, and the other is left with
// none, its word given back later by its own shard's thread, from whose
// memory it came. A slot holds a hash above the place plus one.
void merge_group(std::unique_ptr<Shard>* shards, std::size_t count, std::size_t group, std::uint32_t* const* hashes,
                 const std::size_t* first, std::uint64_t* slots, std::size_t mask) {
  // A word's slot is fetched two steps ahead of its look-up, and one step
  // ahead, once its slot is there, the entry it holds and the word itself,
  // so that the look-ups do not each wait for memory.
  constexpr std::size_t AHEAD = 8;
  const auto fetch_kept = [&](std::uint64_t slot) {
    const std::size_t place = static_cast<std::uint32_t>(slot) - 1;
    const std::size_t other = static_cast<std::size_t>(std::upper_bound(first, first + count, place) - first) - 1;
    const Shard& kept = *shards[other];
    const std::size_t k = place - first[other];
    __builtin_prefetch(kept.entries.words[k]);
    __builtin_prefetch(&kept.entries.counts[k]);
    __builtin_prefetch(&kept.first_at[k]);
  };
  for (std::size_t s = 0; s < count; ++s) {
    Dictionary& entries = shards[s]->entries;
    const std::uint32_t* const hash_of = hashes[s];
    for (std::size_t e = 0; e < entries.size; ++e) {
      if (e + 2 * AHEAD < entries.size && shard_of(hash_of[e + 2 * AHEAD], count) == group) {
        __builtin_prefetch(&slots[hash_of[e + 2 * AHEAD] & mask]);
      }
      if (e + AHEAD < entries.size && shard_of(hash_of[e + AHEAD], count) == group) {
        const std::uint64_t ahead = slots[hash_of[e + AHEAD] & mask];
        if (ahead != 0 && ahead >> 32 == hash_of[e + AHEAD]) fetch_kept(ahead);
        __builtin_prefetch(entries.words[e + AHEAD]);
      }
      const std::uint32_t hash = hash_of[e];
      if (shard_of(hash, count) != group) continue;
      std::size_t at = hash & mask;
      for (;; at = (at + 1) & mask) {
        const std::uint64_t slot = slots[at];
        if (slot == 0) {
          slots[at] = (std::uint64_t{hash} << 32) | (first[s] + e + 1);
          break;
        }
        if (slot >> 32 != hash) continue;
        const std::size_t place = static_cast<std::uint32_t>(slot) - 1;
        const std::size_t other = static_cast<std::size_t>(std::upper_bound(first, first + count, place) - first) - 1;
        Shard& kept = *shards[other];
        const std::size_t k = place - first[other];
        if (std::strcmp(kept.entries.words[k], entries.words[e]) != 0) continue;
        if (kept.first_at[k] < shards[s]->first_at[e]) {
          kept.entries.counts[k] += std::exchange(entries.counts[e], 0);
        } else {
          entries.counts[e] += std::exchange(kept.entries.counts[k], 0);
          slots[at] = (std::uint64_t{hash} << 32) | (first[s] + e + 1);
        }
        break;
      }
    }
  }
}

}  // namespace

BuildStatus settle_shards(std::unique_ptr<Shard>* shards, std::size_t count, bool utf8, AllocationBudget* budget,
                          const ShardRunner& run) {
  std::unique_ptr<std::size_t[]> first(new (std::nothrow) std::size_t[count + 1]);
  // Each shard's count of the words in each group, the shards' rows a cache
  // line apart, as each is counted by its own thread.
  const std::size_t row = count + 8;
  std::unique_ptr<std::size_t[]> in_group(new (std::nothrow) std::size_t[count * row]());
  Blocks hashes(count);
  Blocks slots(count);
  if (first == nullptr || in_group == nullptr || hashes.at == nullptr || slots.at == nullptr) {
    return BUILD_NO_MEMORY_WORDS_GROWTH;
  }
  first[0] = 0;
  for (std::size_t s = 0; s < count; ++s) {
    first[s + 1] = first[s] + shards[s]->entries.size;
    hashes.at[s] = allocate(budget, std::max<std::size_t>(1, shards[s]->entries.size) * sizeof(std::uint32_t));
    if (hashes.at[s] == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  }
  if (first[count] > WordIndex::MAX_ENTRIES) return BUILD_NO_MEMORY_WORDS_GROWTH;
  auto* const* hash_of = reinterpret_cast<std::uint32_t* const*>(hashes.at.get());
  const WordHashKey key = WordHashKey::from_seed(random_seed());
  run(count, [&](std::size_t s) {
    const Dictionary& entries = shards[s]->entries;
    for (std::size_t e = 0; e < entries.size; ++e) {
      const std::size_t length = settle_word(entries.words[e], utf8);
      hash_of[s][e] = hash_word(reinterpret_cast<const unsigned char*>(entries.words[e]), length, key);
      ++in_group[s * row + shard_of(hash_of[s][e], count)];
    }
  });
  // Each group's slots, at least a third of them empty.
  std::unique_ptr<std::size_t[]> masks(new (std::nothrow) std::size_t[count]);
  if (masks == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  for (std::size_t g = 0; g < count; ++g) {
    std::size_t members = 0;
    for (std::size_t s = 0; s < count; ++s) members += in_group[s * row + g];
    const std::size_t size = std::bit_ceil(members + members / 2 + 2);
    slots.at[g] = allocate(budget, size * sizeof(std::uint64_t));
    if (slots.at[g] == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
    masks[g] = size - 1;
  }
  run(count, [&](std::size_t g) {
    auto* group_slots = static_cast<std::uint64_t*>(slots.at[g]);
    std::memset(group_slots, 0, (masks[g] + 1) * sizeof(std::uint64_t));
    merge_group(shards, count, g, hash_of, first.get(), group_slots, masks[g]);
  });
  run(count, [&](std::size_t s) {
    Dictionary& entries = shards[s]->entries;
    for (std::size_t e = 0; e < entries.size; ++e) {
      if (entries.counts[e] == 0) std::free(std::exchange(entries.words[e], nullptr));
    }
  });
  return BUILD_DONE;
}
