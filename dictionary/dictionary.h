// The dictionary: the distinct words of a text, folded to lower case, with how
// often each occurs, in the order of their first occurrence until sorted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class TextSource;

enum SortOrder {
  UNSORTED = 0,
  ALPHA_ASCENDING = 1,
  ALPHA_DESCENDING = 2,
  COUNT_ASCENDING = 3,
  COUNT_DESCENDING = 4,
  RANGE_ASCENDING = 5,   // by the number of texts a word occurs in
  RANGE_DESCENDING = 6,
};

/// Entries are pairs (words[i], counts[i]) and move only as pairs. Both arrays
/// have `capacity` entries, which grows in steps of 100; counts beyond `size`
/// are zero. One that was never built, or was released, holds no storage; one
/// built from a text without words holds both arrays and no entries.
struct Dictionary {
  static constexpr std::size_t GROWTH_STEP = 100;

  char** words = nullptr;         // owned, zero-terminated, folded, no two equal
  std::int64_t* counts = nullptr; // at least 1 for every entry in use
  // The number of texts each entry occurs in, its range, where a corpus
  // keeps it (nullptr where not): as long as the other two, and moved with them.
  std::int64_t* ranges = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  bool utf8 = false;              // the words are UTF-8; otherwise single bytes (ASCII, Windows-1251)

  Dictionary() = default;
  Dictionary(Dictionary&& other) noexcept;
  Dictionary& operator=(Dictionary&& other) noexcept;
  ~Dictionary();
};

/// Frees every word, then the word array, then the count array, and leaves the
/// dictionary holding no storage; does nothing to one that holds none.
void release_dictionary(Dictionary& dictionary);

/// Keeps only the entries that occur at least `min_count` times (and, where
/// the ranges are kept, in at least `min_range` texts), and of those the
/// first `top`, in their order; frees the words of the others.
void keep_entries(Dictionary& dictionary, std::int64_t min_count, std::size_t top, std::int64_t min_range = 0);

/// Gives up the ranges, where they were kept.
void forget_ranges(Dictionary& dictionary);

/// Lets tests make one allocation of a build fail: the `fail_at`-th, counted
/// from 1 (0: none fails).
struct AllocationBudget {
  long fail_at = 0;
  std::atomic<long> made = 0;  // the threads of a build count together
};

/// malloc and realloc for a build's words and arrays, through `budget` when
/// there is one. A failed reallocate leaves the block as it was.
void* allocate(AllocationBudget* budget, std::size_t size);
void* reallocate(AllocationBudget* budget, void* block, std::size_t size);

/// How a build ended: done, or the step that failed. A failed build leaves
/// `result` holding no storage.
enum BuildStatus {
  BUILD_DONE = 0,
  BUILD_READ_ERROR = 2,               // a text ended by a read error
  BUILD_NO_MEMORY_DICTIONARY = 3,     // no memory for the word array or the index
  BUILD_NO_MEMORY_BUFFER = 4,         // for the word buffer
  BUILD_NO_MEMORY_COUNTS = 5,         // for the count array
  BUILD_NO_MEMORY_BUFFER_GROWTH = 6,  // to grow the word buffer
  BUILD_NO_MEMORY_WORD = 7,           // to store a new word
  BUILD_NO_MEMORY_WORDS_GROWTH = 8,   // to grow the word array or the index
  BUILD_NO_MEMORY_COUNTS_GROWTH = 9,  // to grow the count array
};

/// Hands out, one after another, the texts that one dictionary is built from.
class TextSequence {
 public:
  virtual ~TextSequence() = default;
  /// The next text, which stays the caller's; nullptr when there are no more.
  virtual TextSource* next() = 0;
};

/// Reads each text once, to its end, and collects the words of all of them,
/// as of one text whose parts each end a word; a byte-order mark that starts
/// a text is left out. The words are folded as UTF-8 when the texts are
/// UTF-8 (dictionary/utf8.h says when), as Windows-1251 otherwise.
BuildStatus build_dictionary(TextSequence& texts, Dictionary& result, AllocationBudget* budget = nullptr);
/// The same on `jobs` threads: the texts are read once, as ever, and cut
/// into parts between words, whose words the threads collect; the parts are
/// then merged in the order of the text, so the dictionary is byte for byte
/// that of one thread. One thread, or a text of one part, takes no thread.
BuildStatus build_dictionary(TextSequence& texts, Dictionary& result, AllocationBudget* budget, unsigned jobs);
/// The same for one text.
BuildStatus build_dictionary(TextSource& source, Dictionary& result, AllocationBudget* budget = nullptr,
                             unsigned jobs = 1);

/// The bytes of text a part holds at least, but for a text's last: a part
/// ends after the first separator past them. Tests make it small.
extern std::size_t dictionary_part_size;
