#include "dictionary/sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>


namespace {

struct Entry {
  char* word;
  std::int64_t count;
};

// Bytes compare as unsigned values, and a word before its own extensions.
bool alphabetically_before(const Entry& a, const Entry& b) { return std::strcmp(a.word, b.word) < 0; }
bool alphabetically_after(const Entry& a, const Entry& b) { return std::strcmp(a.word, b.word) > 0; }
bool less_frequent(const Entry& a, const Entry& b) { return a.count < b.count; }
bool more_frequent(const Entry& a, const Entry& b) { return a.count > b.count; }

using Before = bool (*)(const Entry&, const Entry&);

// The exchange sort itself: slow, but it needs no storage, so it is what is
// left when the storage for the fast sort cannot be had.
void exchange_sort(Dictionary& d, Before before) {
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (std::size_t i = 0; i + 1 < d.size; ++i) {
      if (before({d.words[i + 1], d.counts[i + 1]}, {d.words[i], d.counts[i]})) {
        std::swap(d.words[i], d.words[i + 1]);
        std::swap(d.counts[i], d.counts[i + 1]);
        exchanged = true;
      }
    }
  }
}

// Alphabetically: an array of (key, entry number) pairs, where the key is the
// first eight bytes of the word read as a big-endian number, so that comparing
// keys compares those bytes as unsigned values; words are zero-terminated, so
// a shorter word's key is padded with zeros and comes first. For descending
// order the keys are complemented. When keys are equal, the rest of the words
// decides, and last the entry number, so that entries that compare equal keep
// their order: a total order, and sorted by it the entries are exactly in the
// exchange sort's order. The pairs are sorted, then the entries gathered.
struct Keyed {
  std::uint64_t key;
  std::uint32_t entry;
};

std::uint64_t word_key(const char* word) {
  std::uint64_t key = 0;
  for (int i = 0; i < 8; ++i) {
    auto byte = static_cast<unsigned char>(word[i]);
    key |= std::uint64_t{byte} << (56 - 8 * i);
    if (byte == 0) break;
  }
  return key;
}

// Puts entry order[i].entry at place i. The entries are gathered in passes
// through `order`, whose scattered reads do not wait on one another, as they
// would when following the cycles of the permutation.
void apply_order(Dictionary& d, Keyed* order) {
  for (std::size_t i = 0; i < d.size; ++i) order[i].key = reinterpret_cast<std::uintptr_t>(d.words[order[i].entry]);
  for (std::size_t i = 0; i < d.size; ++i) d.words[i] = reinterpret_cast<char*>(static_cast<std::uintptr_t>(order[i].key));
  for (std::size_t i = 0; i < d.size; ++i) order[i].key = static_cast<std::uint64_t>(d.counts[order[i].entry]);
  for (std::size_t i = 0; i < d.size; ++i) d.counts[i] = static_cast<std::int64_t>(order[i].key);
}

// Returns false when the storage for it cannot be had.
bool sort_alphabetically(Dictionary& d, bool descending) {
  if (d.size > 0xFFFFFFFFu) return false;
  std::unique_ptr<Keyed[]> order(new (std::nothrow) Keyed[d.size]);
  if (order == nullptr) return false;
  for (std::size_t i = 0; i < d.size; ++i) {
    std::uint64_t key = word_key(d.words[i]);
    order[i] = {descending ? ~key : key, static_cast<std::uint32_t>(i)};
  }
  char** const words = d.words;
  auto before = [=](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    // Equal first eight bytes: the words go on past them only when the last
    // of the eight is not their terminator.
    if (((descending ? ~a.key : a.key) & 0xFF) != 0) {
      int rest = std::strcmp(words[a.entry] + 8, words[b.entry] + 8);
      if (rest != 0) return descending ? rest > 0 : rest < 0;
    }
    return a.entry < b.entry;
  };
  // Sorted in place: on a large vocabulary, memory for a second array of
  // pairs would count more than the time it would save.
  Keyed* const begin = order.get();
  std::sort(begin, begin + d.size, before);
  apply_order(d, begin);
  return true;
}

enum SortBy { BY_WORD_ASCENDING, BY_WORD_DESCENDING, BY_COUNT_ASCENDING, BY_COUNT_DESCENDING };

// By count, a stable radix sort: entries are dealt into 2048 piles by eleven
// bits of their key at a time, lowest bits first, keeping their order within
// a pile, between the dictionary's arrays and scratch arrays of the same size.
// Only as many passes are made as the keys' spread needs: two for counts up to
// four million. Returns false when the scratch arrays cannot be had.
bool radix_sort_by_count(Dictionary& d, bool descending) {
  constexpr unsigned DIGIT_BITS = 11;
  constexpr std::size_t PILES = std::size_t{1} << DIGIT_BITS;
  auto key_of = [descending](std::int64_t count) {
    std::uint64_t key = static_cast<std::uint64_t>(count) ^ (std::uint64_t{1} << 63);  // signed order as unsigned
    return descending ? ~key : key;
  };
  std::uint64_t lowest = ~std::uint64_t{0};
  std::uint64_t highest = 0;
  for (std::size_t i = 0; i < d.size; ++i) {
    lowest = std::min(lowest, key_of(d.counts[i]));
    highest = std::max(highest, key_of(d.counts[i]));
  }
  const int passes = static_cast<int>((std::bit_width(highest - lowest) + DIGIT_BITS - 1) / DIGIT_BITS);
  if (passes == 0) return true;
  std::unique_ptr<char*[]> spare_words(new (std::nothrow) char*[d.size]);
  std::unique_ptr<std::int64_t[]> spare_counts(new (std::nothrow) std::int64_t[d.size]);
  if (spare_words == nullptr || spare_counts == nullptr) return false;
  char** from_words = d.words;
  std::int64_t* from_counts = d.counts;
  char** to_words = spare_words.get();
  std::int64_t* to_counts = spare_counts.get();
  for (int pass = 0; pass < passes; ++pass) {
    const unsigned shift = DIGIT_BITS * static_cast<unsigned>(pass);
    auto pile_of = [&](std::int64_t count) { return ((key_of(count) - lowest) >> shift) & (PILES - 1); };
    std::size_t next[PILES] = {};
    for (std::size_t i = 0; i < d.size; ++i) ++next[pile_of(from_counts[i])];
    std::size_t start = 0;
    for (std::size_t& pile : next) start += std::exchange(pile, start);
    for (std::size_t i = 0; i < d.size; ++i) {
      std::size_t to = next[pile_of(from_counts[i])]++;
      to_words[to] = from_words[i];
      to_counts[to] = from_counts[i];
    }
    std::swap(from_words, to_words);
    std::swap(from_counts, to_counts);
  }
  if (from_words != d.words) {
    std::copy(from_words, from_words + d.size, d.words);
    std::copy(from_counts, from_counts + d.size, d.counts);
  }
  return true;
}

void sort_entries(Dictionary& d, SortBy by, Before before) {
  if (d.size < 2) return;
  bool sorted = by == BY_COUNT_ASCENDING || by == BY_COUNT_DESCENDING
                    ? radix_sort_by_count(d, by == BY_COUNT_DESCENDING)
                    : sort_alphabetically(d, by == BY_WORD_DESCENDING);
  if (!sorted) exchange_sort(d, before);
}

}  // namespace

void sort_dictionary(Dictionary& dictionary, SortOrder order) {
  switch (order) {
    case ALPHA_ASCENDING: sort_entries(dictionary, BY_WORD_ASCENDING, alphabetically_before); break;
    case ALPHA_DESCENDING: sort_entries(dictionary, BY_WORD_DESCENDING, alphabetically_after); break;
    case COUNT_ASCENDING: sort_entries(dictionary, BY_COUNT_ASCENDING, less_frequent); break;
    case COUNT_DESCENDING: sort_entries(dictionary, BY_COUNT_DESCENDING, more_frequent); break;
    case UNSORTED: break;
  }
}
