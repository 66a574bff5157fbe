#include "dictionary/spellings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "dictionary/dictionary.h"
#include "dictionary/word_hash.h"
#include "host/host.h"

// The log's storage comes from the system in large blocks where it can
// (host/host.h), since on a large text it grows by megabytes, and grows by
// doubling; it is the builder's own help, not the dictionary's.
template <typename T>
static bool grow_table(T*& table, std::size_t& capacity, std::size_t at_least, std::size_t used) {
  std::size_t larger = std::max<std::size_t>(capacity * 2, 4096);
  while (larger < at_least) larger *= 2;
  auto* grown = static_cast<T*>(allocate_table(larger * sizeof(T)));
  if (grown == nullptr) return false;
  if (used > 0) std::memcpy(grown, table, used * sizeof(T));
  free_table(table, capacity * sizeof(T));
  table = grown;
  capacity = larger;
  return true;
}

SpellingLog::~SpellingLog() {
  free_table(records_, capacity_ * sizeof(std::uint32_t));
  free_table(made_at_, made_capacity_ * sizeof(std::uint64_t));
}

bool SpellingLog::grow(std::size_t more) { return grow_table(records_, capacity_, size_ + more, size_); }

bool SpellingLog::grow_made() { return grow_table(made_at_, made_capacity_, made_capacity_ + 1, made_capacity_); }

bool SpellingLog::note(std::int64_t& count, std::size_t entry, SpellingKind kind, const std::uint64_t* marks,
                       std::size_t words, WordFolding folding) {
  if (kind == OWN_SPELLING) {
    count &= ~OWN_SPELLING_UNSEEN;
    return entry < SHORT_ENTRIES ? add(entry, OWN) : add_long(entry, nullptr, 0);
  }
  if (kind == OTHER_SPELLING) {
    while (words > 0 && marks[words - 1] == 0) --words;
    return add_long(entry, marks, words);
  }
  if ((count & FIRST_CAPITALS_LOGGED) != 0) {
    count &= ~FIRST_CAPITALS_LOGGED;
    if (!add(entry, MORE_FIRST_CAPITALS)) return false;
  }
  if ((count & FIRST_CAPITAL_UNSEEN) == 0) return true;
  count &= ~FIRST_CAPITAL_UNSEEN;
  const std::uint64_t first = first_mark(folding);
  return entry < SHORT_ENTRIES ? add(entry, FIRST_LETTER) : add_long(entry, &first, 1);
}

bool SpellingLog::add(std::size_t entry, std::uint32_t type) {
  if (size_ + 2 > capacity_ && !grow(2)) return false;
  if (entry < SHORT_ENTRIES) {
    records_[size_++] = static_cast<std::uint32_t>(entry) | type;
  } else {
    records_[size_++] = LONG | LONG_MORE_FIRST_CAPITALS;  // the only type a caller asks for of such an entry
    records_[size_++] = static_cast<std::uint32_t>(entry);
  }
  return true;
}

bool SpellingLog::add_long(std::size_t entry, const std::uint64_t* marks, std::size_t words) {
  if (words >= LONG_MORE_FIRST_CAPITALS) return false;
  if (size_ + 2 + 2 * words > capacity_ && !grow(2 + 2 * words)) return false;
  records_[size_++] = LONG | static_cast<std::uint32_t>(words);
  records_[size_++] = static_cast<std::uint32_t>(entry);
  for (std::size_t i = 0; i < words; ++i) {
    records_[size_++] = static_cast<std::uint32_t>(marks[i]);
    records_[size_++] = static_cast<std::uint32_t>(marks[i] >> 32);
  }
  return true;
}

namespace {

// One logged word, or one entry's own spelling when no word of it was
// logged: its entry, its marks as the log holds them (pairs of halves), and
// where it came. A logged word came after the entries made while the log
// was no longer than `at`; an own spelling came with its entry, before the
// words logged after it.
struct Spelling {
  std::uint64_t after;   // the entries made before it
  std::uint64_t at;      // 0 for an own spelling; for a logged word, its place in the log + 1
  std::uint32_t entry;
  std::uint32_t words;
  const std::uint32_t* marks;
  std::int64_t count;
};

bool same_spelling(const Spelling& a, const Spelling& b) {
  return a.entry == b.entry && a.words == b.words &&
         std::memcmp(a.marks, b.marks, 2 * std::size_t{a.words} * sizeof(std::uint32_t)) == 0;
}

bool spelling_before(const Spelling& a, const Spelling& b) {
  if (a.entry != b.entry) return a.entry < b.entry;
  if (a.words != b.words) return a.words < b.words;
  const int order = std::memcmp(a.marks, b.marks, 2 * std::size_t{a.words} * sizeof(std::uint32_t));
  if (order != 0) return order < 0;
  return a.at < b.at;
}

}  // namespace

bool respell_entries(Dictionary& d, const SpellingLog& log, WordFolding folding, AllocationBudget* budget) {
  using Log = SpellingLog;
  const std::uint32_t first_mark[2] = {static_cast<std::uint32_t>(Log::first_mark(folding)), 0};
  // Each entry's words with the first letter alone folded, and its words.
  std::unique_ptr<std::int64_t[]> first_capitals(new (std::nothrow) std::int64_t[d.size]);
  std::unique_ptr<std::int64_t[]> unlogged(new (std::nothrow) std::int64_t[d.size]);
  if (first_capitals == nullptr || unlogged == nullptr) return false;
  for (std::size_t e = 0; e < d.size; ++e) {
    first_capitals[e] = (d.counts[e] & FIRST_CAPITALS) / FIRST_CAPITAL_ONE;
    unlogged[e] = d.counts[e] & ENTRY_WORDS;
  }
  std::size_t records = 0;
  for (std::size_t i = 0; i < log.size_; ++records) {
    const std::uint32_t head = log.records_[i];
    const std::uint32_t words = head & ~Log::LONG;
    i += (head & Log::LONG) != Log::LONG ? 1 : words == Log::LONG_MORE_FIRST_CAPITALS ? 2 : 2 + 2 * std::size_t{words};
  }
  // Every logged spelling, then every own spelling that was not.
  std::unique_ptr<Spelling[]> spellings(new (std::nothrow) Spelling[records + d.size]);
  if (spellings == nullptr) return false;
  std::size_t n = 0;
  for (std::size_t i = 0; i < log.size_;) {
    const std::uint32_t head = log.records_[i];
    Spelling s{0, i + 1, 0, 0, first_mark, 1};
    if ((head & Log::LONG) == Log::LONG) {
      s.words = head & ~Log::LONG;
      s.entry = log.records_[i + 1];
      s.marks = &log.records_[i + 2];
      i += s.words == Log::LONG_MORE_FIRST_CAPITALS ? 2 : 2 + 2 * std::size_t{s.words};
    } else {
      s.entry = head & ~Log::LONG;
      s.words = (head & Log::LONG) == Log::FIRST_LETTER ? 1 : 0;
      if ((head & Log::LONG) == Log::MORE_FIRST_CAPITALS) s.words = Log::LONG_MORE_FIRST_CAPITALS;
      i += 1;
    }
    if (s.words == Log::LONG_MORE_FIRST_CAPITALS) {
      first_capitals[s.entry] += Log::MORE_FIRST_CAPITALS_COUNT;
      continue;
    }
    // The first word with the first letter alone folded stands for all of them.
    if (s.words == 1 && s.marks[0] == first_mark[0] && s.marks[1] == 0) s.count = 0;
    const std::size_t made = d.size - log.first_entry_;
    s.after = log.first_entry_ +
              static_cast<std::uint64_t>(std::upper_bound(log.made_at_, log.made_at_ + made, s.at - 1) - log.made_at_);
    spellings[n++] = s;
  }
  // The logged words, one to a spelling, with its count and where it came
  // first; the words not logged are their entry's own spelling: of the one
  // logged when another made the entry, or else of the one that made it.
  std::sort(spellings.get(), spellings.get() + n, spelling_before);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (kept > 0 && same_spelling(spellings[kept - 1], spellings[i])) {
      spellings[kept - 1].count += spellings[i].count;
    } else {
      spellings[kept++] = spellings[i];
    }
  }
  for (std::size_t i = 0; i < kept; ++i) {
    Spelling& s = spellings[i];
    if (s.count == 0) s.count = first_capitals[s.entry];
    unlogged[s.entry] -= s.count;
  }
  for (std::size_t i = 0; i < kept; ++i) {
    if (spellings[i].words == 0) {
      spellings[i].count += unlogged[spellings[i].entry];
      unlogged[spellings[i].entry] = 0;
    }
  }
  for (std::size_t e = 0; e < d.size; ++e) {
    if (unlogged[e] > 0) spellings[kept++] = {e + 1, 0, static_cast<std::uint32_t>(e), 0, first_mark, unlogged[e]};
  }
  std::sort(spellings.get(), spellings.get() + kept, [](const Spelling& a, const Spelling& b) {
    return a.after != b.after ? a.after < b.after : a.at < b.at;
  });

  // The spellings as words, in that order.
  const std::size_t capacity = std::max<std::size_t>(1, (kept + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP) *
                               Dictionary::GROWTH_STEP;
  Dictionary respelt;
  respelt.words = static_cast<char**>(allocate(budget, capacity * sizeof(char*)));
  respelt.counts = static_cast<std::int64_t*>(allocate(budget, capacity * sizeof(std::int64_t)));
  if (respelt.words == nullptr || respelt.counts == nullptr) return false;
  std::memset(respelt.counts, 0, capacity * sizeof(std::int64_t));
  respelt.capacity = capacity;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kept; ++i) longest = std::max(longest, std::strlen(d.words[spellings[i].entry]));
  std::unique_ptr<std::uint64_t[]> marks(new (std::nothrow) std::uint64_t[(longest + 63) / 64 + 1]);
  if (marks == nullptr) return false;
  for (std::size_t i = 0; i < kept; ++i) {
    const Spelling& s = spellings[i];
    const char* word = d.words[s.entry];
    const std::size_t length = std::strlen(word);
    auto* copy = static_cast<char*>(allocate(budget, stored_size_of(length)));
    if (copy == nullptr) return false;
    std::memcpy(copy, word, length);
    std::memset(copy + length, 0, stored_size_of(length) - length);
    if (s.words > 0) {
      std::memset(marks.get(), 0, ((length + 63) / 64) * sizeof(std::uint64_t));
      for (std::size_t k = 0; k < s.words; ++k) marks[k] = s.marks[2 * k] | std::uint64_t{s.marks[2 * k + 1]} << 32;
      unfold_word(folding, reinterpret_cast<unsigned char*>(copy), length, marks.get());
    }
    respelt.words[i] = copy;
    respelt.counts[i] = s.count;
    respelt.size = i + 1;
  }
  respelt.utf8 = d.utf8;
  d = std::move(respelt);
  return true;
}
