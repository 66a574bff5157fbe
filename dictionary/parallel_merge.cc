// The threads' work in a build on several threads: a part's words found and
// grouped by shard (by the high bits of their hash), each shard's words
// counted by one thread into the shard's own entries, and at the end the
// shards laid out together in the order of first occurrence, a range of
// the text to each thread.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dictionary/folding.h"
#include "dictionary/parallel_build.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

namespace {

constexpr std::size_t SLACK = 16;

// Whether the `length` bytes at `a` and `b`, two words of a part, are the
// same: eight bytes at a time, as eight are readable past any word.
inline bool same_bytes(const unsigned char* a, const unsigned char* b, std::size_t length) {
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    if (load_8(a + i) != load_8(b + i)) return false;
  }
  return i == length || low_bytes(load_8(a + i) ^ load_8(b + i), length - i) == 0;
}

// The length of the word at `start` up to its separator or a zero byte.
std::size_t long_word_length(const Part& part, std::size_t start) {
  std::size_t end = start;
  while (end < part.size && part.bytes[end] != 0 && !WORD_SEPARATORS[part.bytes[end]]) ++end;
  return end - start;
}

// The first slots of a part's distinct words: 64 KiB of them.
constexpr std::size_t FIRST_SLOTS = std::size_t{1} << 14;

// Twice the slots, the `n` distinct words found so far put in them again.
bool more_slots(Splitter& splitter, std::size_t n, std::size_t& slot_count, std::size_t& slot_mask) {
  if (!grow_block(splitter.slots, splitter.slot_capacity, 2 * slot_count)) return false;
  slot_count *= 2;
  slot_mask = slot_count - 1;
  std::memset(splitter.slots, 0, slot_count * sizeof(std::uint32_t));
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = splitter.in_order[i].hash & slot_mask;
    while (splitter.slots[at] != 0) at = (at + 1) & slot_mask;
    splitter.slots[at] = static_cast<std::uint32_t>(i + 1);
  }
  return true;
}

}  // namespace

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

Part::~Part() {
  std::free(bytes);
  std::free(words);
  std::free(shard_start);
  std::free(grouped);
  std::free(grouped_start);
}

Splitter::~Splitter() {
  std::free(in_order);
  std::free(masks);
  std::free(slots);
}

bool Part::reserve(std::size_t wanted) {
  if (wanted + SLACK <= capacity) return true;
  const std::size_t larger = std::max(wanted + SLACK, 2 * capacity);
  auto* grown = static_cast<unsigned char*>(std::realloc(bytes, larger));
  if (grown == nullptr) return false;
  bytes = grown;
  capacity = larger;
  return true;
}

// The votes are those of the words' bytes, as the separators are ASCII.
void split_part(Part& part, Splitter& splitter, std::size_t shards, const WordHashKey& key) {
  part.status = BUILD_DONE;
  const std::size_t size = part.size;
  const std::size_t mask_count = (size + 63) / 64;
  if (!grow_block(splitter.masks, splitter.mask_capacity, mask_count + 1) ||
      (part.shards != shards && !grow_block(part.shard_start, part.shards, shards + 1)) ||
      (part.grouped_shards != shards && !grow_block(part.grouped_start, part.grouped_shards, shards + 1))) {
    part.status = BUILD_NO_MEMORY_BUFFER;
    return;
  }
  part.shards = shards;
  // The slots start small enough to stay in the cache, as a part holds far
  // fewer distinct words than it could, and double once half are taken.
  std::size_t slot_count = std::min(std::bit_ceil(size / 2 + 2), FIRST_SLOTS);
  if (!grow_block(splitter.slots, splitter.slot_capacity, slot_count)) {
    part.status = BUILD_NO_MEMORY_BUFFER;
    return;
  }
  std::memset(splitter.slots, 0, slot_count * sizeof(std::uint32_t));
  std::size_t slot_mask = slot_count - 1;
  std::size_t grouped_size = 0;
  std::memset(part.bytes + size, 0, SLACK);
  part.votes = count_utf8(part.bytes, size);
  const bool zero_free = std::memchr(part.bytes, 0, size) == nullptr;
  static const ByteClass separators(WORD_SEPARATORS);
  mark_members(separators, part.bytes, size, splitter.masks);
  fold_latin_piece(part.bytes, size, part.bytes);
  std::fill(part.shard_start, part.shard_start + shards + 1, std::size_t{0});
  std::fill(part.grouped_start, part.grouped_start + shards + 1, std::size_t{0});
  std::size_t n = 0;
  for (std::size_t k = 0; k < mask_count; ++k) {
    const std::uint64_t ends = splitter.masks[k];
    const std::uint64_t before = k == 0 ? 1 : splitter.masks[k - 1] >> 63;
    std::uint64_t starts = ~ends & ((ends << 1) | before);
    if (k + 1 == mask_count && size % 64 != 0) starts &= (std::uint64_t{1} << (size % 64)) - 1;
    while (starts != 0) {
      const std::size_t offset = static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      const std::size_t start = k * 64 + offset;
      const std::uint64_t after = ends & (~std::uint64_t{0} << offset);
      const std::size_t stop = after != 0 ? k * 64 + static_cast<std::size_t>(std::countr_zero(after))
                                          : next_with_bit(splitter.masks, (k + 1) * 64, size, true);
      std::size_t length = stop - start;
      if (!zero_free) {
        const void* zero = std::memchr(part.bytes + start, 0, length);
        if (zero != nullptr) length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - (part.bytes + start));
      }
      const std::uint32_t hash = hash_word(part.bytes + start, length, key);
      const std::uint32_t short_length =
          length < PartWord::LONG_WORD ? static_cast<std::uint32_t>(length) : PartWord::LONG_WORD;
      std::size_t at = hash & slot_mask;
      for (; splitter.slots[at] != 0; at = (at + 1) & slot_mask) {
        PartWord& seen = splitter.in_order[splitter.slots[at] - 1];
        if (seen.hash == hash && seen.length == short_length &&
            same_bytes(part.bytes + seen.start, part.bytes + start, length) &&
            (short_length != PartWord::LONG_WORD || long_word_length(part, seen.start) == length)) {
          break;
        }
      }
      if (splitter.slots[at] != 0) {
        ++splitter.in_order[splitter.slots[at] - 1].count;
        continue;
      }
      if (n == splitter.word_capacity) {
        if (!grow_block(splitter.in_order, splitter.word_capacity, n + 1)) {
          part.status = BUILD_NO_MEMORY_BUFFER;
          return;
        }
      }
      splitter.in_order[n++] = {static_cast<std::uint32_t>(start), short_length, hash, 1};
      splitter.slots[at] = static_cast<std::uint32_t>(n);
      const std::size_t shard = shard_of(hash, shards);
      ++part.shard_start[shard + 1];
      if (short_length != PartWord::LONG_WORD) {
        part.grouped_start[shard + 1] += length;
        grouped_size += length;
      }
      if (2 * n >= slot_count && !more_slots(splitter, n, slot_count, slot_mask)) {
        part.status = BUILD_NO_MEMORY_BUFFER;
        return;
      }
    }
  }
  // Each shard's bytes are copied sixteen at a time, up to fifteen past its
  // last word: room for them after each shard's.
  if (!grow_block(part.words, part.word_capacity, n + 1) ||
      !grow_block(part.grouped, part.grouped_capacity, grouped_size + SLACK * (shards + 1))) {
    part.status = BUILD_NO_MEMORY_BUFFER;
    return;
  }
  for (std::size_t s = 0; s < shards; ++s) {
    part.shard_start[s + 1] += part.shard_start[s];
    part.grouped_start[s + 1] += part.grouped_start[s] + SLACK;
  }
  // Each shard's words go after the shards before it, in their order, and
  // so do their bytes.
  std::size_t* next = part.shard_start;
  std::size_t* next_byte = part.grouped_start;
  for (std::size_t s = shards; s > 0; --s) {
    next[s] = next[s - 1];
    next_byte[s] = next_byte[s - 1];
  }
  next[0] = 0;
  next_byte[0] = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const PartWord& word = splitter.in_order[i];
    const std::size_t shard = shard_of(word.hash, shards) + 1;
    part.words[next[shard]++] = word;
    if (word.length == PartWord::LONG_WORD) continue;
    unsigned char* to = part.grouped + next_byte[shard];
    const unsigned char* from = part.bytes + word.start;
    for (std::size_t b = 0; b < word.length; b += SLACK) std::memcpy(to + b, from + b, SLACK);
    next_byte[shard] += word.length;
  }
  // Each shard's bytes start past the room after those before it.
  for (std::size_t s = 1; s <= shards; ++s) part.grouped_start[s] += SLACK;
  std::memset(part.grouped + part.grouped_start[shards], 0, SLACK);
}

// Each look-up of a large vocabulary waits for memory for the word's slot:
// a few words ahead, the slot is fetched into the cache.
void count_shard(Shard& shard, std::size_t which, const Part* parts, std::size_t count, std::uint64_t seed,
                 TextCut cut) {
  if (shard.status != BUILD_DONE) return;
  if (shard.entries.words == nullptr) {
    shard.status = shard.table.start(seed);
    if (shard.status == BUILD_DONE) shard.status = shard.table.start_counts();
    if (shard.status != BUILD_DONE) return;
  }
  constexpr std::size_t AHEAD = 4;
  for (std::size_t k = 0; k < count; ++k) {
    const Part& part = parts[k];
    if (!part_counts(part, cut)) continue;
    if (part.status != BUILD_DONE) return;  // the build fails with the part's status
    const std::size_t first = part.shard_start[which];
    const std::size_t last = part.shard_start[which + 1];
    const unsigned char* grouped = part.grouped + part.grouped_start[which];
    const WordIndex& index = shard.table.index;
    for (std::size_t j = first; j < last; ++j) {
      // The slot first, then the entry's place in the word array, then the
      // word's bytes, each once the one before it is in the cache.
      if (j + 3 * AHEAD < last) __builtin_prefetch(&index.slots[part.words[j + 3 * AHEAD].hash & index.mask]);
      if (j + 2 * AHEAD < last) {
        const std::uint32_t plus_one = index.slots[part.words[j + 2 * AHEAD].hash & index.mask].entry_plus_one;
        if (plus_one != 0) __builtin_prefetch(&shard.entries.words[plus_one - 1]);
      }
      if (j + AHEAD < last) {
        const std::uint32_t plus_one = index.slots[part.words[j + AHEAD].hash & index.mask].entry_plus_one;
        if (plus_one != 0) {
          __builtin_prefetch(shard.entries.words[plus_one - 1]);
          __builtin_prefetch(&shard.entries.counts[plus_one - 1]);
        }
      }
      const PartWord& word = part.words[j];
      const unsigned char* key = grouped;
      std::size_t length = word.length;
      if (length == PartWord::LONG_WORD) {
        key = part.bytes + word.start;
        length = long_word_length(part, word.start);
      } else {
        grouped += length;
      }
      const std::size_t before = shard.entries.size;
      shard.status = shard.table.count(key, length, word.hash, word.count);
      if (shard.status != BUILD_DONE) return;
      if (shard.entries.size == before) continue;
      if (!grow_block(shard.first_at, shard.first_at_capacity, before + 1)) {
        shard.status = BUILD_NO_MEMORY_WORDS_GROWTH;
        return;
      }
      shard.first_at[before] = part.offset + word.start;
    }
  }
}

BuildStatus lay_out_shards(std::unique_ptr<Shard>* shards, std::size_t count, bool fold, bool utf8,
                           Dictionary& result, AllocationBudget* budget, bool with_ranges) {
  if (fold) {
    const BuildStatus settled = settle_shards(shards, count, utf8, budget, run_on_threads);
    if (settled != BUILD_DONE) return settled;
  }
  std::size_t total = 0;
  std::size_t largest = 0;
  for (std::size_t s = 0; s < count; ++s) {
    total += shards[s]->entries.size;
    if (shards[s]->entries.size > shards[largest]->entries.size) largest = s;
  }
  if (total > WordIndex::MAX_ENTRIES) return BUILD_NO_MEMORY_WORDS_GROWTH;
  // The text is cut into ranges at the largest shard's quantiles, and each
  // range is laid out by one thread from every shard's entries in it, but
  // those merged into another.
  const std::size_t ranges = count;
  std::unique_ptr<std::size_t[]> from(new (std::nothrow) std::size_t[(ranges + 1) * count]);
  std::unique_ptr<std::size_t[]> heads(new (std::nothrow) std::size_t[ranges * count]);
  std::unique_ptr<std::size_t[]> out(new (std::nothrow) std::size_t[ranges + 1]());
  if (from == nullptr || heads == nullptr || out == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  if (total > 0) {
    const Shard& sample = *shards[largest];
    for (std::size_t r = 0; r <= ranges; ++r) {
      for (std::size_t s = 0; s < count; ++s) {
        const Shard& shard = *shards[s];
        std::size_t at = r == 0 ? 0 : shard.entries.size;
        if (r > 0 && r < ranges) {
          const std::uint64_t place = sample.first_at[r * sample.entries.size / ranges];
          at = static_cast<std::size_t>(std::lower_bound(shard.first_at, shard.first_at + shard.entries.size, place) -
                                        shard.first_at);
        }
        from[r * count + s] = at;
      }
    }
  }
  // Each range's entries that are left, and so where its own go.
  run_on_threads(total > 0 ? ranges : 0, [&](std::size_t r) {
    std::size_t left = 0;
    for (std::size_t s = 0; s < count; ++s) {
      const char* const* words = shards[s]->entries.words;
      for (std::size_t e = from[r * count + s]; e < from[(r + 1) * count + s]; ++e) left += words[e] != nullptr;
    }
    out[r + 1] = left;
  });
  for (std::size_t r = 0; r < ranges; ++r) out[r + 1] += out[r];
  total = out[ranges];
  const std::size_t capacity =
      std::max<std::size_t>(1, (total + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP) *
      Dictionary::GROWTH_STEP;
  Dictionary& d = result;
  d.words = static_cast<char**>(allocate(budget, capacity * sizeof(char*)));
  if (d.words == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  // The counts and ranges of the entries are written by the threads that
  // lay them out, each page first touched there; only those past them are
  // cleared here.
  d.counts = static_cast<std::int64_t*>(allocate(budget, capacity * sizeof(std::int64_t)));
  if (d.counts == nullptr) return BUILD_NO_MEMORY_COUNTS_GROWTH;
  std::memset(d.counts + total, 0, (capacity - total) * sizeof(std::int64_t));
  if (with_ranges) {
    d.ranges = static_cast<std::int64_t*>(allocate(budget, capacity * sizeof(std::int64_t)));
    if (d.ranges == nullptr) return BUILD_NO_MEMORY_COUNTS_GROWTH;
    std::memset(d.ranges + total, 0, (capacity - total) * sizeof(std::int64_t));
  }
  d.capacity = capacity;
  if (total == 0) return BUILD_DONE;  // a text of separators alone
  run_on_threads(ranges, [&](std::size_t r) {
    std::size_t* head = &heads[r * count];
    std::copy(&from[r * count], &from[(r + 1) * count], head);
    const std::size_t* end = &from[(r + 1) * count];
    for (std::size_t at = out[r]; at < out[r + 1];) {
      std::size_t best = count;
      std::uint64_t least = 0;
      for (std::size_t s = 0; s < count; ++s) {
        if (head[s] == end[s]) continue;
        const std::uint64_t place = shards[s]->first_at[head[s]];
        if (best == count || place < least) {
          best = s;
          least = place;
        }
      }
      Dictionary& in = shards[best]->entries;
      const std::size_t entry = head[best]++;
      if (in.words[entry] == nullptr) continue;  // merged into one before it
      d.words[at] = std::exchange(in.words[entry], nullptr);
      d.counts[at] = in.counts[entry];
      if (with_ranges) d.ranges[at] = shards[best]->ranges[entry];
      ++at;
    }
  });
  d.size = total;
  return BUILD_DONE;
}
