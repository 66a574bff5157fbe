#include "dictionary/sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "console/main_loop.h"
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

// The fast sort: an array of (key, entry number) pairs, sorted in place, then
// the entries moved to their places. The key holds what decides most
// comparisons: the count, or the first eight bytes of the word read as a
// big-endian number, so that comparing keys compares those bytes as unsigned
// values; words are zero-terminated, so a shorter word's key is padded with
// zeros and comes first. When keys are equal, the rest of the words decides,
// and last the entry number, so that entries that compare equal keep their
// order. That makes the order total, and any correct sort of it gives
// exactly the exchange sort's order.
struct Keyed {
  std::uint64_t key;
  std::uint32_t entry;
};

enum SortBy { BY_WORD_ASCENDING, BY_WORD_DESCENDING, BY_COUNT_ASCENDING, BY_COUNT_DESCENDING };

std::uint64_t word_key(const char* word) {
  std::uint64_t key = 0;
  for (int i = 0; i < 8; ++i) {
    auto byte = static_cast<unsigned char>(word[i]);
    key |= std::uint64_t{byte} << (56 - 8 * i);
    if (byte == 0) break;
  }
  return key;
}

void apply_order(Dictionary& d, Keyed* order) {
  for (std::size_t i = 0; i < d.size; ++i) {
    if (order[i].entry == i) continue;
    char* word = d.words[i];
    std::int64_t count = d.counts[i];
    std::size_t to = i;
    for (;;) {
      std::size_t from = order[to].entry;
      order[to].entry = static_cast<std::uint32_t>(to);  // in place now
      if (from == i) {
        d.words[to] = word;
        d.counts[to] = count;
        break;
      }
      d.words[to] = d.words[from];
      d.counts[to] = d.counts[from];
      to = from;
    }
  }
}

// Returns false when the storage for it cannot be had.
bool fast_sort(Dictionary& d, SortBy by) {
  if (d.size > 0xFFFFFFFFu) return false;
  std::unique_ptr<Keyed[]> order(new (std::nothrow) Keyed[d.size]);
  if (order == nullptr) return false;
  for (std::size_t i = 0; i < d.size; ++i) {
    std::uint64_t key = 0;
    switch (by) {
      case BY_WORD_ASCENDING: key = word_key(d.words[i]); break;
      case BY_WORD_DESCENDING: key = ~word_key(d.words[i]); break;
      case BY_COUNT_ASCENDING: key = static_cast<std::uint64_t>(d.counts[i]) ^ (std::uint64_t{1} << 63); break;
      case BY_COUNT_DESCENDING: key = ~(static_cast<std::uint64_t>(d.counts[i]) ^ (std::uint64_t{1} << 63)); break;
    }
    order[i] = {key, static_cast<std::uint32_t>(i)};
  }
  const bool by_word = by == BY_WORD_ASCENDING || by == BY_WORD_DESCENDING;
  const bool descending = by == BY_WORD_DESCENDING;
  char** const words = d.words;
  std::sort(order.get(), order.get() + d.size, [=](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    // Equal first eight bytes: the words go on past them only when the last
    // of the eight is not their terminator.
    if (by_word && ((descending ? ~a.key : a.key) & 0xFF) != 0) {
      int rest = std::strcmp(words[a.entry] + 8, words[b.entry] + 8);
      if (rest != 0) return descending ? rest > 0 : rest < 0;
    }
    return a.entry < b.entry;
  });
  apply_order(d, order.get());
  return true;
}

void sort_entries(Dictionary& d, SortBy by, Before before) {
  if (d.size < 2) return;
  if (!fast_sort(d, by)) exchange_sort(d, before);
}

struct SortChoice {
  void (*sort)(Dictionary&, Console&);
  SortOrder order;
};

void run_sort_menu(Session& session, const char* menu, SortChoice ascending, SortChoice descending) {
  switch (read_menu_reply(session.console, menu, 3)) {
    case 0:
      exit_program(session);
      return;
    case 1:
      ascending.sort(session.state.dictionary, session.console);
      session.state.order = ascending.order;
      return;
    case 2:
      descending.sort(session.state.dictionary, session.console);
      session.state.order = descending.order;
      return;
    default:
      session.console.print(TEXT_BACK_TO_MAIN_MENU);
      return;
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

void run_alphabetical_sort(Session& session) {
  run_sort_menu(session, ALPHABETICAL_SORT_MENU, {sort_alphabetical_ascending, ALPHA_ASCENDING},
                {sort_alphabetical_descending, ALPHA_DESCENDING});
}

void run_count_sort(Session& session) {
  run_sort_menu(session, COUNT_SORT_MENU, {sort_by_count_ascending, COUNT_ASCENDING},
                {sort_by_count_descending, COUNT_DESCENDING});
}
