// The dictionary: the distinct words of a text, folded to lower case, with how
// often each occurs, in the order of their first occurrence until sorted.
#pragma once

#include <cstddef>
#include <cstdint>

class Console;
class TextSource;

enum SortOrder {
  UNSORTED = 0,
  ALPHA_ASCENDING = 1,
  ALPHA_DESCENDING = 2,
  COUNT_ASCENDING = 3,
  COUNT_DESCENDING = 4,
};

/// Entries are pairs (words[i], counts[i]) and move only as pairs. Both arrays
/// have `capacity` entries, which grows in steps of 100; counts beyond `size`
/// are zero. One that was never built, or was released, holds no storage; one
/// built from a text without words holds both arrays and no entries.
struct Dictionary {
  static constexpr std::size_t GROWTH_STEP = 100;

  char** words = nullptr;         // owned, zero-terminated, folded, no two equal
  std::int64_t* counts = nullptr; // at least 1 for every entry in use
  std::size_t size = 0;
  std::size_t capacity = 0;

  Dictionary() = default;
  Dictionary(Dictionary&& other) noexcept;
  Dictionary& operator=(Dictionary&& other) noexcept;
  ~Dictionary();
};

/// Frees every word, then the word array, then the count array, and leaves the
/// dictionary holding no storage; does nothing to one that holds none.
void release_dictionary(Dictionary& dictionary);

/// Lets tests make one allocation of a build fail: the `fail_at`-th, counted
/// from 1 (0: none fails).
struct AllocationBudget {
  long fail_at = 0;
  long made = 0;
};

/// How a build folds the words of a text that it has not seen whole: whether
/// the text is UTF-8 is known only at its end.
enum BuildFolding {
  FOLD_DECIDED_AT_END = 0,  // as Windows-1251 while reading, and again as UTF-8 at the end if the text was
  FOLD_AS_UTF8 = 1,         // as UTF-8 from the start; gives up as soon as the text is not UTF-8
};

enum BuildResult {
  BUILD_FAILED = 0,    // the failure was shown; `result` holds no storage
  BUILD_DONE = 1,
  BUILD_NOT_UTF8 = 2,  // FOLD_AS_UTF8 met a text that is not UTF-8; nothing was shown or kept
};

/// Reads the source to its end and collects its words, leaving out a
/// byte-order mark that starts it; on failure prints what failed (an
/// allocation, or a read error).
BuildResult build_dictionary(TextSource& source, Console& console, Dictionary& result, AllocationBudget* budget,
                             BuildFolding folding);

/// The same, folding as decided at the end: true with the dictionary in
/// `result`, false after a failure with `result` holding no storage.
bool build_dictionary(TextSource& source, Console& console, Dictionary& result, AllocationBudget* budget = nullptr);

struct Session;

/// Command 5: builds the dictionary of the chosen text.
void run_dictionary_build(Session& session);
