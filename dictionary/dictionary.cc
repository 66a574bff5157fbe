/*
 * Moves, frees, filters and allocates a dictionary's parallel arrays. A move hands the storage
 * over and leaves the source without any, while the destructor and move assignment free through
 * release_dictionary, which resets what it frees and so can run twice. A build's allocations pass
 * through two wrappers that count on one shared budget.
 */
#include "dictionary/dictionary.h"

#include <cstdlib>
#include <utility>

Dictionary::Dictionary(Dictionary&& other) noexcept
    : words(other.words),
      counts(other.counts),
      ranges(other.ranges),
      size(other.size),
      capacity(other.capacity),
      utf8(other.utf8) {
  other.words = nullptr;
  other.counts = nullptr;
  other.ranges = nullptr;
  other.size = 0;
  other.capacity = 0;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  if (this != &other) {
    // Releasing first means the swaps hand `other` an empty dictionary, not the old arrays; on
    // self-assignment it would free the very words being kept.
    release_dictionary(*this);
    std::swap(words, other.words);
    std::swap(counts, other.counts);
    std::swap(ranges, other.ranges);
    std::swap(size, other.size);
    std::swap(capacity, other.capacity);
    std::swap(utf8, other.utf8);
  }
  return *this;
}

Dictionary::~Dictionary() { release_dictionary(*this); }

void release_dictionary(Dictionary& dictionary) {
  if (dictionary.words != nullptr) {
    for (std::size_t i = 0; i < dictionary.size; ++i) std::free(dictionary.words[i]);
  }
  std::free(dictionary.words);
  std::free(dictionary.counts);
  forget_ranges(dictionary);
  dictionary.words = nullptr;
  dictionary.counts = nullptr;
  dictionary.size = 0;
  dictionary.capacity = 0;
  dictionary.utf8 = false;
}

// Counts beyond the size stay zero, as a build leaves them.
void keep_entries(Dictionary& dictionary, std::int64_t min_count, std::size_t top, std::int64_t min_range) {
  // `kept` never passes `i`, so each write lands on a slot already read. Counts 5, 1, 7 with
  // `min_count` 2 and `top` 10 become 5, 7, 0, the middle word freed.
  std::size_t kept = 0;
  std::int64_t* const ranges = dictionary.ranges;
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    if (dictionary.counts[i] >= min_count && (ranges == nullptr || ranges[i] >= min_range) && kept < top) {
      dictionary.words[kept] = dictionary.words[i];
      dictionary.counts[kept] = dictionary.counts[i];
      if (ranges != nullptr) ranges[kept] = ranges[i];
      ++kept;
    } else {
      std::free(dictionary.words[i]);
    }
  }
  for (std::size_t i = kept; i < dictionary.size; ++i) dictionary.counts[i] = 0;
  dictionary.size = kept;
}

void forget_ranges(Dictionary& dictionary) {
  std::free(dictionary.ranges);
  dictionary.ranges = nullptr;
}

void* allocate(AllocationBudget* budget, std::size_t size) {
  // The atomic increment gives each call its own number, from 1, so exactly one call can match
  // `fail_at`, and 0 matches none.
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::malloc(size);
}

void* reallocate(AllocationBudget* budget, void* block, std::size_t size) {
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::realloc(block, size);
}
