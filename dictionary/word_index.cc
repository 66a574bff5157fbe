/*
 * Manages the storage of an open-addressing table whose slot count is a power of two, kept as mask
 * + 1 so that a hash wraps with a single AND. Slots must be taken before anything is inserted. A
 * failed growth or clearing leaves the index without slots, the old ones being already gone.
 */
#include "dictionary/word_index.h"

#include <algorithm>
#include <cstring>

#include "dictionary/word_hash.h"
#include "host/host.h"

bool WordIndex::create(std::uint64_t seed) {
  key = WordHashKey::from_seed(seed);
  slots = static_cast<Slot*>(allocate_table(INITIAL_SLOTS * sizeof(Slot)));
  if (slots == nullptr) return false;
  mask = INITIAL_SLOTS - 1;
  return true;
}

bool WordIndex::make_room(std::size_t entries, const Dictionary& d) {
  // With 256 slots, 192 entries still fit (768 <= 768); the 193rd doubles the table to 512.
  if (entries * 4 <= (mask + 1) * 3) return true;
  if (entries > MAX_ENTRIES) return false;
  // Worked out before release(), which sets mask to 0.
  std::size_t count = (mask + 1) * 2;
  release();
  slots = static_cast<Slot*>(allocate_table(count * sizeof(Slot)));
  if (slots == nullptr) return false;
  mask = count - 1;
  // The words are hashed a batch ahead of their insertion, and their slots
  // fetched meanwhile, so that the insertions do not each wait for memory.
  constexpr std::size_t BATCH = 16;
  std::uint32_t hashes[BATCH];
  std::uint64_t prefixes[BATCH];
  for (std::size_t first = 0; first < d.size; first += BATCH) {
    const std::size_t n = std::min(BATCH, d.size - first);
    for (std::size_t k = 0; k < n; ++k) {
      const auto* word = reinterpret_cast<const unsigned char*>(d.words[first + k]);
      const std::size_t length = std::strlen(d.words[first + k]);
      hashes[k] = hash_word(word, length, key);
      prefixes[k] = prefix_of(word, length);
      __builtin_prefetch(&slots[hashes[k] & mask]);
    }
    // insert() does not look for an equal word, so the dictionary's words must be distinct.
    for (std::size_t k = 0; k < n; ++k) insert(hashes[k], prefixes[k], first + k);
  }
  return true;
}

bool WordIndex::clear_for(std::size_t entries) {
  if (entries > MAX_ENTRIES) return false;
  // For 200 entries, 800 > 768 gives 512 slots; the hash key stays as it was.
  std::size_t count = INITIAL_SLOTS;
  while (entries * 4 > count * 3) count *= 2;
  release();
  slots = static_cast<Slot*>(allocate_table(count * sizeof(Slot)));
  mask = slots == nullptr ? 0 : count - 1;
  return slots != nullptr;
}

void WordIndex::release() {
  // free_table needs the size that was allocated, so mask is reset only afterwards.
  if (slots != nullptr) free_table(slots, (mask + 1) * sizeof(Slot));
  slots = nullptr;
  mask = 0;
}
