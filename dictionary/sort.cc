#include "dictionary/sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "console/menus.h"
#include "console/program_state.h"
#include "console/texts.h"
#include "dictionary/dictionary.h"
#include "dictionary/texts.h"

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

struct SortChoice {
  void (*sort)(Dictionary&, Console&);
  SortOrder order;
};

bool run_sort_menu(Session& session, const char* menu, SortChoice ascending, SortChoice descending) {
  switch (read_menu_reply(session.console, menu, 3)) {
    case 0:
      return false;
    case 1:
      ascending.sort(session.state.dictionary, session.console);
      session.state.order = ascending.order;
      return true;
    case 2:
      descending.sort(session.state.dictionary, session.console);
      session.state.order = descending.order;
      return true;
    default:
      session.console.print(TEXT_BACK_TO_MAIN_MENU);
      return true;
  }
}

}  // namespace

void sort_alphabetical_ascending(Dictionary& dictionary, Console& console) {
  sort_entries(dictionary, BY_WORD_ASCENDING, alphabetically_before);
  console.print(TEXT_SORTED_ALPHA_ASCENDING);
}

void sort_alphabetical_descending(Dictionary& dictionary, Console& console) {
  sort_entries(dictionary, BY_WORD_DESCENDING, alphabetically_after);
  console.print(TEXT_SORTED_ALPHA_DESCENDING);
}

void sort_by_count_ascending(Dictionary& dictionary, Console& console) {
  sort_entries(dictionary, BY_COUNT_ASCENDING, less_frequent);
  console.print(TEXT_SORTED_COUNT_ASCENDING);
}

void sort_by_count_descending(Dictionary& dictionary, Console& console) {
  sort_entries(dictionary, BY_COUNT_DESCENDING, more_frequent);
  console.print(TEXT_SORTED_COUNT_DESCENDING);
}

bool run_alphabetical_sort(Session& session) {
  return run_sort_menu(session, ALPHABETICAL_SORT_MENU, {sort_alphabetical_ascending, ALPHA_ASCENDING},
                {sort_alphabetical_descending, ALPHA_DESCENDING});
}

bool run_count_sort(Session& session) {
  return run_sort_menu(session, COUNT_SORT_MENU, {sort_by_count_ascending, COUNT_ASCENDING},
                {sort_by_count_descending, COUNT_DESCENDING});
}
