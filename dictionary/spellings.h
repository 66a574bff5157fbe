// The spellings of the builder's entries, for the rare text whose encoding
// turns out other than its first words said.
//
// The builder folds each word at once, as UTF-8 or as Windows-1251, by what
// the text says up to its first word with a byte from 0x80 up, so that "Той"
// and "той" are one entry from the start. Only at the end of the text is its
// encoding known (dictionary/utf8.h). Where it differs, the entries are taken
// back to the spellings they came in, with A-Z alone folded, each with its
// count and in the order each first came, and folded again.
//
// What that takes is kept where it costs least. An entry's count holds,
// beside its words, how many of them had their first letter alone folded
// ("Той" for "той"), the most common other spelling by far, and whether one
// has come. The log holds, in the order of the text, every word spelt
// otherwise ("ТОЙ"), by its entry and the bytes its folding changed (its
// marks, dictionary/folding.h); the first word with the first letter alone
// folded of each entry; and, where a word spelt otherwise made the entry,
// the first word of the entry's own spelling. The entry's other words are
// its own spelling. The log also notes how long it was when each entry was
// made, which places each logged spelling between two entries.
//
// A record is mostly one number: the entry, below 2^30, with its top bits
// 00 for the first word of its own spelling, 01 for the first with its first
// letter alone folded (in UTF-8 the mark of bit 1, in Windows-1251 of bit 0),
// 10 for 2^19 more of those than its count holds. Any other is 11 with the
// number of 64-bit words of marks, then the entry, then the marks, each as
// its low half and its high half; marks never end with a word of zeros, and
// a number of words of 2^30 - 1 stands for 10 of a larger entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/folding.h"

struct AllocationBudget;
struct Dictionary;

/// What an entry's count holds while the builder folds beyond A-Z: its words
/// in the lowest 41 bits; above them how many of those had their first
/// letter alone folded, below 2^20 (at 2^19 they are logged and taken off),
/// whether none has come yet, and whether its own spelling is still to come
/// (the entry was made by a word of another).
inline constexpr std::int64_t ENTRY_WORDS = (std::int64_t{1} << 41) - 1;
inline constexpr std::int64_t FIRST_CAPITAL_ONE = std::int64_t{1} << 41;
inline constexpr std::int64_t FIRST_CAPITALS = ((std::int64_t{1} << 20) - 1) << 41;
inline constexpr std::int64_t FIRST_CAPITALS_LOGGED = std::int64_t{1} << 60;  // 2^19 of them
inline constexpr std::int64_t FIRST_CAPITAL_UNSEEN = std::int64_t{1} << 61;
inline constexpr std::int64_t OWN_SPELLING_UNSEEN = std::int64_t{1} << 62;

/// A word's spelling, as its folding marked it.
enum SpellingKind : std::uint32_t {
  OWN_SPELLING = 0,        // nothing beyond A-Z folded
  FIRST_CAPITAL = 1,       // its first letter alone
  OTHER_SPELLING = 2,
};

/// The count of a new entry made by a word of this kind.
constexpr std::int64_t new_entry_count(SpellingKind kind) {
  return 1 | FIRST_CAPITAL_UNSEEN | (kind == OWN_SPELLING ? 0 : OWN_SPELLING_UNSEEN);
}

/// What a word of each kind adds to its entry's count beside the word itself,
/// and the bits of the count, once added, that call for SpellingLog::note.
inline constexpr std::int64_t SPELLING_ADDS[3] = {0, FIRST_CAPITAL_ONE, 0};
inline constexpr std::int64_t SPELLING_NOTED_WHEN[3] = {OWN_SPELLING_UNSEEN,
                                                       FIRST_CAPITAL_UNSEEN | FIRST_CAPITALS_LOGGED, -1};

class SpellingLog {
 public:
  SpellingLog() = default;
  SpellingLog(const SpellingLog&) = delete;
  SpellingLog& operator=(const SpellingLog&) = delete;
  ~SpellingLog();

  /// Starts the log when there are `entries` entries, all made before it.
  void start(std::size_t entries) { first_entry_ = entries; }
  /// Notes that entry `entry`, the next, is being made; false when there is
  /// no memory for it.
  bool entry_made(std::size_t entry) {
    if (entry - first_entry_ == made_capacity_ && !grow_made()) return false;
    made_at_[entry - first_entry_] = size_;
    return true;
  }

  /// Logs what a word of `entry` calls for, whose count `count` has taken
  /// it in and whose marks are `marks`, of `words` 64-bit words. False when
  /// there is no memory for it.
  bool note(std::int64_t& count, std::size_t entry, SpellingKind kind, const std::uint64_t* marks,
            std::size_t words, WordFolding folding);

  /// The kind of a word with these marks, of `words` 64-bit words.
  static SpellingKind kind_of(const std::uint64_t* marks, std::size_t words, WordFolding folding) {
    while (words > 0 && marks[words - 1] == 0) --words;
    if (words == 0) return OWN_SPELLING;
    return words == 1 && marks[0] == first_mark(folding) ? FIRST_CAPITAL : OTHER_SPELLING;
  }

  static constexpr std::uint64_t first_mark(WordFolding folding) { return folding == FOLD_UTF8 ? 2 : 1; }

 private:
  friend bool respell_entries(Dictionary& d, const SpellingLog& log, WordFolding folding, AllocationBudget* budget);
  static constexpr std::uint32_t SHORT_ENTRIES = 1u << 30;
  static constexpr std::uint32_t OWN = 0;
  static constexpr std::uint32_t FIRST_LETTER = 1u << 30;
  static constexpr std::uint32_t MORE_FIRST_CAPITALS = 2u << 30;
  static constexpr std::uint32_t LONG = 3u << 30;
  static constexpr std::uint32_t LONG_MORE_FIRST_CAPITALS = SHORT_ENTRIES - 1;  // as a number of words
  static constexpr std::int64_t MORE_FIRST_CAPITALS_COUNT = FIRST_CAPITALS_LOGGED / FIRST_CAPITAL_ONE;

  bool add(std::size_t entry, std::uint32_t type);
  bool add_long(std::size_t entry, const std::uint64_t* marks, std::size_t words);
  bool grow(std::size_t more);
  bool grow_made();

  std::uint32_t* records_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t first_entry_ = 0;
  std::uint64_t* made_at_ = nullptr;  // for each entry from the first on, the size of the log when it was made
  std::size_t made_capacity_ = 0;
};

/// Replaces the entries of `d`, folded as `folding`, with the spellings that
/// the log and their counts say they came in, with A-Z alone folded: each
/// with its count, in the order each first came. False when there is no
/// memory for them, with `d` as it was.
bool respell_entries(Dictionary& d, const SpellingLog& log, WordFolding folding, AllocationBudget* budget);
