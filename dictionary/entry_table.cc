/*
 * Appends new words to a dictionary while keeping a hash index in step with its arrays. start and
 * then start_counts must succeed before the first add, since the capacity is set only once both
 * arrays exist. add copies the word and append enters it, making room in the arrays and the index
 * before it changes either's entries, so a failure leaves those already there intact.
 */
#include "dictionary/entry_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dictionary/word_pool.h"

BuildStatus EntryTable::start(std::uint64_t hash_seed) {
  Dictionary& d = dictionary;
  d.words = static_cast<char**>(allocate(budget, Dictionary::GROWTH_STEP * sizeof(char*)));
  if (d.words == nullptr || !index.create(hash_seed)) return BUILD_NO_MEMORY_DICTIONARY;
  return BUILD_DONE;
}

BuildStatus EntryTable::start_counts() {
  Dictionary& d = dictionary;
  d.counts = static_cast<std::int64_t*>(allocate(budget, Dictionary::GROWTH_STEP * sizeof(std::int64_t)));
  if (d.counts == nullptr) return BUILD_NO_MEMORY_COUNTS;
  std::memset(d.counts, 0, Dictionary::GROWTH_STEP * sizeof(std::int64_t));
  d.capacity = Dictionary::GROWTH_STEP;
  block = Dictionary::GROWTH_STEP;
  return BUILD_DONE;
}

BuildStatus EntryTable::add(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash,
                            std::int64_t times) {
  const std::size_t stored_size = stored_size_of(length);
  // A pool with nothing to give is no failure: the word then comes from the budgeted allocation.
  char* copy = pool != nullptr ? pool->take(stored_size) : nullptr;
  if (copy == nullptr) copy = static_cast<char*>(allocate(budget, stored_size));
  if (copy == nullptr) return BUILD_NO_MEMORY_WORD;
  std::memcpy(copy, key, length);
  std::memset(copy + length, 0, stored_size - length);
  const BuildStatus status = append(copy, prefix, hash, times);
  if (status != BUILD_DONE) std::free(copy);
  return status;
}

// Makes `stored` the next entry, with `count`; on failure it stays the caller's.
BuildStatus EntryTable::append(char* stored, std::uint64_t prefix, std::uint32_t hash, std::int64_t count) {
  Dictionary& d = dictionary;
  if (d.size == d.capacity) {
    const BuildStatus grown = grow_arrays();
    if (grown != BUILD_DONE) return grown;
  }
  // Room comes first because insert reports no failure; the index then gets the entry's number,
  // which is the size before it is raised.
  if (!index.make_room(d.size + 1, d)) return BUILD_NO_MEMORY_WORDS_GROWTH;
  index.insert(hash, prefix, d.size);
  d.words[d.size] = stored;
  // Adding instead of assigning relies on the slot being zero.
  d.counts[d.size] += count;
  ++d.size;
  return BUILD_DONE;
}

// The arrays' capacity grows by 100 entries at a time, and the blocks behind
// them at least double when they must grow, so that a large vocabulary is not
// copied anew every 100 words. Counts beyond the size are zero.
BuildStatus EntryTable::grow_arrays() {
  Dictionary& d = dictionary;
  const std::size_t capacity = d.capacity + Dictionary::GROWTH_STEP;
  // From capacity and block 100, the first growth takes both to 200; the next makes the block 400
  // for a capacity of 300, so the step to 400 reallocates nothing.
  if (capacity > block) {
    const std::size_t larger = std::max(capacity, 2 * block);
    auto* words = static_cast<char**>(reallocate(budget, d.words, larger * sizeof(char*)));
    if (words == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
    // Stored at once, as realloc may have freed the old block. Should the counts then fail, the
    // capacity is unchanged and both arrays still cover it.
    d.words = words;
    auto* counts = static_cast<std::int64_t*>(reallocate(budget, d.counts, larger * sizeof(std::int64_t)));
    if (counts == nullptr) return BUILD_NO_MEMORY_COUNTS_GROWTH;
    d.counts = counts;
    std::memset(d.counts + d.size, 0, (larger - d.size) * sizeof(std::int64_t));
    block = larger;
  }
  d.capacity = capacity;
  return BUILD_DONE;
}

void EntryTable::trim() {
  Dictionary& d = dictionary;
  // Rounds the size up to whole steps, at least one: 0 gives 100, 100 gives 100 and 101 gives 200.
  const std::size_t needed =
      std::max<std::size_t>(1, (d.size + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP) *
      Dictionary::GROWTH_STEP;
  if (needed >= d.capacity) return;
  // A shrink that fails leaves the longer block in place, which still covers the smaller capacity,
  // so there is no error to report.
  if (auto* words = static_cast<char**>(std::realloc(d.words, needed * sizeof(char*)))) d.words = words;
  if (auto* counts = static_cast<std::int64_t*>(std::realloc(d.counts, needed * sizeof(std::int64_t)))) {
    d.counts = counts;
  }
  d.capacity = needed;
  block = needed;
}
