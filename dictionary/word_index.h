// The builder's index of the words found so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dictionary/dictionary.h"
#include "dictionary/word_hash.h"

// Finds each word among the entries in constant time, where a search through
// all entries would make the build take hours on a book. Entries stay in the
// order of their first occurrence; the index only points at them. Each slot
// holds the first eight bytes of its word, so most look-ups never leave the
// index. It is the program's own help, not part of the dictionary, so it
// takes its storage straight from the heap rather than through the build's
// counted allocations; and it is kept small, twelve bytes a slot, because on
// a large vocabulary its size counts beside the words'.
struct WordIndex {
  struct Slot {
    std::uint32_t prefix_low;      // the word's first eight bytes, zeros after a shorter word
    std::uint32_t prefix_high;
    std::uint32_t entry_plus_one;  // 0: an empty slot
    std::uint64_t prefix() const { return prefix_low | std::uint64_t{prefix_high} << 32; }
  };
  static constexpr std::size_t INITIAL_SLOTS = 256;
  static constexpr std::size_t MAX_ENTRIES = 0xFFFFFFFEu;

  Slot* slots = nullptr;
  std::size_t mask = 0;
  WordHashKey key;  // drawn afresh for every index
  /// The slots looked at so far by the look-ups and insertions: how far the
  /// words are from where their hashes put them, which tests watch.
  std::uint64_t probes = 0;

  WordIndex() = default;
  WordIndex(const WordIndex&) = delete;
  WordIndex& operator=(const WordIndex&) = delete;
  ~WordIndex() { release(); }

  /// Takes the first slots, and keys the hash with `seed`; false when there is
  /// no memory for them.
  bool create(std::uint64_t seed);
  /// Gives back every slot.
  void release();

  void insert(std::uint32_t hash, std::uint64_t prefix, std::size_t entry) {
    std::size_t at = hash & mask;
    std::size_t probed = 1;
    for (; slots[at].entry_plus_one != 0; ++probed) at = (at + 1) & mask;
    probes += probed;
    slots[at] = {static_cast<std::uint32_t>(prefix), static_cast<std::uint32_t>(prefix >> 32),
                 static_cast<std::uint32_t>(entry + 1)};
  }

  // Keeps at least a quarter of the slots empty once `entries` are in, so
  // that probes stay short. To grow, it lets go of its slots first and then
  // puts the dictionary's words in again, hashed anew, so that the old and
  // the new slots never take memory at the same time.
  bool make_room(std::size_t entries, const Dictionary& d);

  /// Lets go of every slot and takes empty ones for `entries` words; false
  /// when there is no memory for them.
  bool clear_for(std::size_t entries);
};
