// The entries of a dictionary being built: its words and counts, in the order
// of their first occurrence, and the index that finds a word among them. The
// dictionary's build and the Unicode module's both count their words here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/dictionary.h"
#include "dictionary/word_hash.h"
#include "dictionary/word_index.h"

struct WordPool;

struct EntryTable {
  EntryTable(Dictionary& result, AllocationBudget* allocations) : dictionary(result), budget(allocations) {}
  EntryTable(const EntryTable&) = delete;
  EntryTable& operator=(const EntryTable&) = delete;

  Dictionary& dictionary;
  AllocationBudget* budget;  // the words and the arrays are taken through it
  WordIndex index;
  std::size_t block = 0;  // the entries of the blocks behind the arrays, at least their capacity
  WordPool* pool = nullptr;  // where set, a new word's block is taken from it first

  /// Takes the first memory in two steps, between which the builder takes
  /// its word buffer, so that a build's allocations come in one order and
  /// each step's failure has its place: the word array of the first 100
  /// entries and the first slots of the index, keyed with `hash_seed`; then
  /// the count array. BUILD_DONE, or the step that found no memory.
  BuildStatus start(std::uint64_t hash_seed);
  BuildStatus start_counts();

  /// Counts one more of the word of `length` bytes at `key`, hashed as
  /// `hash`, adding it if it is new: BUILD_DONE, or the step that found no
  /// memory. `key` is readable eight bytes past every whole eight of the
  /// word, and holds no zero byte. Equal first eight bytes of a word shorter
  /// than eight bytes mean equal words, since the index keeps zeros after a
  /// shorter word and no stored word holds a zero. `times` counts it as
  /// many times at once.
  BuildStatus count(const unsigned char* key, std::size_t length, std::uint32_t hash, std::int64_t times = 1) {
    std::size_t entry;
    return count(key, length, hash, times, entry);
  }
  /// The same, telling in `entry` which entry the word is.
  BuildStatus count(const unsigned char* key, std::size_t length, std::uint32_t hash, std::int64_t times,
                    std::size_t& entry) {
    const std::uint64_t prefix = prefix_of(key, length);
    std::size_t probes = 0;
    for (std::size_t at = hash & index.mask;; at = (at + 1) & index.mask) {
      const WordIndex::Slot& slot = index.slots[at];
      ++probes;
      if (slot.entry_plus_one == 0) break;
      entry = slot.entry_plus_one - 1;
      if (slot.prefix() != prefix) continue;
      if (length < 8 || same_rest(dictionary.words[entry], key, length)) {
        dictionary.counts[entry] += times;
        index.probes += probes;
        return BUILD_DONE;
      }
    }
    index.probes += probes;
    entry = dictionary.size;
    return add(key, length, prefix, hash, times);
  }

  /// After entries were merged: gives back the arrays' room past what the
  /// entries that remain would have grown to.
  void trim();

 private:
  BuildStatus add(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash,
                  std::int64_t times);
  BuildStatus append(char* stored, std::uint64_t prefix, std::uint32_t hash, std::int64_t count);
  BuildStatus grow_arrays();
};
