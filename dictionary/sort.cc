#include "dictionary/sort.h"

#include <algorithm>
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

// A stable sort with the same strict comparison gives the exchange sort's order.
void sort_entries(Dictionary& d, Before before) {
  if (d.size < 2) return;
  std::unique_ptr<Entry[]> entries(new (std::nothrow) Entry[d.size]);
  if (entries == nullptr) {
    exchange_sort(d, before);
    return;
  }
  for (std::size_t i = 0; i < d.size; ++i) entries[i] = {d.words[i], d.counts[i]};
  std::stable_sort(entries.get(), entries.get() + d.size, before);
  for (std::size_t i = 0; i < d.size; ++i) {
    d.words[i] = entries[i].word;
    d.counts[i] = entries[i].count;
  }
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
  sort_entries(dictionary, alphabetically_before);
  console.print(TEXT_SORTED_ALPHA_ASCENDING);
}

void sort_alphabetical_descending(Dictionary& dictionary, Console& console) {
  sort_entries(dictionary, alphabetically_after);
  console.print(TEXT_SORTED_ALPHA_DESCENDING);
}

void sort_by_count_ascending(Dictionary& dictionary, Console& console) {
  sort_entries(dictionary, less_frequent);
  console.print(TEXT_SORTED_COUNT_ASCENDING);
}

void sort_by_count_descending(Dictionary& dictionary, Console& console) {
  sort_entries(dictionary, more_frequent);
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
