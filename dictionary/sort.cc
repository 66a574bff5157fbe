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
  std::int64_t range;
};

// Bytes compare as unsigned values, and a word before its own extensions.
bool alphabetically_before(const Entry& a, const Entry& b) { return std::strcmp(a.word, b.word) < 0; }
bool alphabetically_after(const Entry& a, const Entry& b) { return std::strcmp(a.word, b.word) > 0; }
bool less_frequent(const Entry& a, const Entry& b) { return a.count < b.count; }
bool more_frequent(const Entry& a, const Entry& b) { return a.count > b.count; }
bool in_fewer_texts(const Entry& a, const Entry& b) { return a.range < b.range; }
bool in_more_texts(const Entry& a, const Entry& b) { return a.range > b.range; }

using Before = bool (*)(const Entry&, const Entry&);

// The sort that needs no storage, for when the storage for the fast sorts
// cannot be had: a stable merge sort in place. Runs of 20 entries are sorted
// by insertion, then merged pairwise, each merge by symmetric rotations
// (Kim and Kutzner's SymMerge): O(n log n) comparisons and O(n log^2 n)
// moves, and recursion O(log n) deep. Being stable, it gives the exchange
// sort's order.
class InPlaceSort {
 public:
  InPlaceSort(Dictionary& d, Before before) : d_(d), before_(before) {}

  void run() {
    constexpr std::size_t RUN = 20;
    const std::size_t n = d_.size;
    for (std::size_t a = 0; a < n; a += RUN) insertion_sort(a, std::min(a + RUN, n));
    for (std::size_t block = RUN; block < n; block *= 2) {
      for (std::size_t a = 0; a + block < n; a += 2 * block) merge(a, a + block, std::min(a + 2 * block, n));
    }
  }

 private:
  bool less(std::size_t i, std::size_t j) const {
    return before_(entry(i), entry(j));
  }
  Entry entry(std::size_t i) const { return {d_.words[i], d_.counts[i], d_.ranges != nullptr ? d_.ranges[i] : 0}; }
  void swap(std::size_t i, std::size_t j) {
    std::swap(d_.words[i], d_.words[j]);
    std::swap(d_.counts[i], d_.counts[j]);
    if (d_.ranges != nullptr) std::swap(d_.ranges[i], d_.ranges[j]);
  }
  void swap_ranges(std::size_t a, std::size_t b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) swap(a + i, b + i);
  }

  void insertion_sort(std::size_t a, std::size_t b) {
    for (std::size_t i = a + 1; i < b; ++i) {
      for (std::size_t j = i; j > a && less(j, j - 1); --j) swap(j, j - 1);
    }
  }

  // [a, m) and [m, b) become [m, b) and [a, m), by block exchanges.
  void rotate(std::size_t a, std::size_t m, std::size_t b) {
    std::size_t i = m - a;
    std::size_t j = b - m;
    while (i != j) {
      if (i > j) {
        swap_ranges(m - i, m, j);
        i -= j;
      } else {
        swap_ranges(m - i, m + j - i, i);
        j -= i;
      }
    }
    swap_ranges(m - i, m, i);
  }

  // Merges the sorted [a, m) and [m, b), each not empty, keeping equal
  // entries in their order, the first range's before the second's.
  void merge(std::size_t a, std::size_t m, std::size_t b) {
    if (m - a == 1) {
      // The one entry goes after every entry of the second range that is before it.
      std::size_t i = m;
      for (std::size_t j = b; i < j;) {
        const std::size_t h = i + (j - i) / 2;
        if (less(h, a)) {
          i = h + 1;
        } else {
          j = h;
        }
      }
      for (std::size_t k = a; k + 1 < i; ++k) swap(k, k + 1);
      return;
    }
    if (b - m == 1) {
      // The one entry goes before every entry of the first range that is after it.
      std::size_t i = a;
      for (std::size_t j = m; i < j;) {
        const std::size_t h = i + (j - i) / 2;
        if (!less(m, h)) {
          i = h + 1;
        } else {
          j = h;
        }
      }
      for (std::size_t k = m; k > i; --k) swap(k, k - 1);
      return;
    }
    const std::size_t mid = a + (b - a) / 2;
    const std::size_t n = mid + m;
    std::size_t start = m > mid ? n - b : a;
    for (std::size_t r = m > mid ? mid : m; start < r;) {
      const std::size_t c = start + (r - start) / 2;
      if (!less(n - 1 - c, c)) {
        start = c + 1;
      } else {
        r = c;
      }
    }
    const std::size_t end = n - start;
    if (start < m && m < end) rotate(start, m, end);
    if (a < start && start < mid) merge(a, start, mid);
    if (mid < end && end < b) merge(mid, end, b);
  }

  Dictionary& d_;
  Before before_;
};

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
  if (d.ranges == nullptr) return;
  for (std::size_t i = 0; i < d.size; ++i) order[i].key = static_cast<std::uint64_t>(d.ranges[order[i].entry]);
  for (std::size_t i = 0; i < d.size; ++i) d.ranges[i] = static_cast<std::int64_t>(order[i].key);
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

enum SortBy {
  BY_WORD_ASCENDING,
  BY_WORD_DESCENDING,
  BY_COUNT_ASCENDING,
  BY_COUNT_DESCENDING,
  BY_RANGE_ASCENDING,
  BY_RANGE_DESCENDING,
};

// By count (or range), a stable radix sort: entries are dealt into 2048 piles by eleven
// bits of their key at a time, lowest bits first, keeping their order within
// a pile, between the dictionary's arrays and scratch arrays of the same size.
// Only as many passes are made as the keys' spread needs: two for counts up to
// four million. Returns false when the scratch arrays cannot be had.
bool radix_sort_by_number(Dictionary& d, bool by_range, bool descending) {
  constexpr unsigned DIGIT_BITS = 11;
  constexpr std::size_t PILES = std::size_t{1} << DIGIT_BITS;
  auto key_of = [descending](std::int64_t count) {
    std::uint64_t key = static_cast<std::uint64_t>(count) ^ (std::uint64_t{1} << 63);  // signed order as unsigned
    return descending ? ~key : key;
  };
  const std::int64_t* const numbers = by_range ? d.ranges : d.counts;
  std::uint64_t lowest = ~std::uint64_t{0};
  std::uint64_t highest = 0;
  for (std::size_t i = 0; i < d.size; ++i) {
    lowest = std::min(lowest, key_of(numbers[i]));
    highest = std::max(highest, key_of(numbers[i]));
  }
  const int passes = static_cast<int>((std::bit_width(highest - lowest) + DIGIT_BITS - 1) / DIGIT_BITS);
  if (passes == 0) return true;
  std::unique_ptr<char*[]> spare_words(new (std::nothrow) char*[d.size]);
  std::unique_ptr<std::int64_t[]> spare_counts(new (std::nothrow) std::int64_t[d.size]);
  std::unique_ptr<std::int64_t[]> spare_ranges(d.ranges != nullptr ? new (std::nothrow) std::int64_t[d.size] : nullptr);
  if (spare_words == nullptr || spare_counts == nullptr || (d.ranges != nullptr && spare_ranges == nullptr)) {
    return false;
  }
  char** from_words = d.words;
  std::int64_t* from_counts = d.counts;
  std::int64_t* from_ranges = d.ranges;
  char** to_words = spare_words.get();
  std::int64_t* to_counts = spare_counts.get();
  std::int64_t* to_ranges = spare_ranges.get();
  for (int pass = 0; pass < passes; ++pass) {
    const unsigned shift = DIGIT_BITS * static_cast<unsigned>(pass);
    auto pile_of = [&](std::int64_t number) { return ((key_of(number) - lowest) >> shift) & (PILES - 1); };
    const std::int64_t* const keys = by_range ? from_ranges : from_counts;
    std::size_t next[PILES] = {};
    for (std::size_t i = 0; i < d.size; ++i) ++next[pile_of(keys[i])];
    std::size_t start = 0;
    for (std::size_t& pile : next) start += std::exchange(pile, start);
    for (std::size_t i = 0; i < d.size; ++i) {
      std::size_t to = next[pile_of(keys[i])]++;
      to_words[to] = from_words[i];
      to_counts[to] = from_counts[i];
      if (from_ranges != nullptr) to_ranges[to] = from_ranges[i];
    }
    std::swap(from_words, to_words);
    std::swap(from_counts, to_counts);
    std::swap(from_ranges, to_ranges);
  }
  if (from_words != d.words) {
    std::copy(from_words, from_words + d.size, d.words);
    std::copy(from_counts, from_counts + d.size, d.counts);
    if (from_ranges != nullptr) std::copy(from_ranges, from_ranges + d.size, d.ranges);
  }
  return true;
}

void sort_entries(Dictionary& d, SortBy by, Before before) {
  if (d.size < 2) return;
  bool sorted = false;
  switch (by) {
    case BY_WORD_ASCENDING:
    case BY_WORD_DESCENDING: sorted = sort_alphabetically(d, by == BY_WORD_DESCENDING); break;
    case BY_COUNT_ASCENDING:
    case BY_COUNT_DESCENDING: sorted = radix_sort_by_number(d, false, by == BY_COUNT_DESCENDING); break;
    case BY_RANGE_ASCENDING:
    case BY_RANGE_DESCENDING: sorted = radix_sort_by_number(d, true, by == BY_RANGE_DESCENDING); break;
  }
  if (!sorted) InPlaceSort(d, before).run();
}

}  // namespace

void sort_dictionary(Dictionary& dictionary, SortOrder order) {
  switch (order) {
    case ALPHA_ASCENDING: sort_entries(dictionary, BY_WORD_ASCENDING, alphabetically_before); break;
    case ALPHA_DESCENDING: sort_entries(dictionary, BY_WORD_DESCENDING, alphabetically_after); break;
    case COUNT_ASCENDING: sort_entries(dictionary, BY_COUNT_ASCENDING, less_frequent); break;
    case COUNT_DESCENDING: sort_entries(dictionary, BY_COUNT_DESCENDING, more_frequent); break;
    case RANGE_ASCENDING:
      if (dictionary.ranges != nullptr) sort_entries(dictionary, BY_RANGE_ASCENDING, in_fewer_texts);
      break;
    case RANGE_DESCENDING:
      if (dictionary.ranges != nullptr) sort_entries(dictionary, BY_RANGE_DESCENDING, in_more_texts);
      break;
    case UNSORTED: break;
  }
}
