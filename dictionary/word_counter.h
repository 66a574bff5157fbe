// A dictionary made from words handed over one at a time, already folded:
// the word rules that read a text whole (--unicode, --letters) hand over
// their words, and later analyses their sequences. Entries stay in the order
// of their first occurrence, in the entry table the dictionary's build uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/dictionary.h"
#include "dictionary/entry_table.h"
#include "dictionary/word_hash.h"

class WordCounter {
 public:
  /// Releases what `result` holds; it takes the entries as they come, its
  /// words and arrays through `budget` when there is one.
  explicit WordCounter(Dictionary& result, AllocationBudget* budget = nullptr) : table_(result, budget) {
    release_dictionary(result);
  }
  WordCounter(const WordCounter&) = delete;
  WordCounter& operator=(const WordCounter&) = delete;

  /// Takes the first memory; false when there is none.
  bool start();
  /// Counts one more of the word of `length` bytes at `word`, no zero byte
  /// among them, readable eight bytes past its end; false when a new entry
  /// finds no memory, with `status()` saying which, and the dictionary then
  /// released.
  bool add(const unsigned char* word, std::size_t length) { return add(word, length, hash_of(word, length)); }
  /// The same with the word's hash, which hash_of gives.
  bool add(const unsigned char* word, std::size_t length, std::uint32_t hash) {
    const BuildStatus status = table_.count(word, length, hash);
    return status == BUILD_DONE || fail(status);
  }
  std::uint32_t hash_of(const unsigned char* word, std::size_t length) const {
    return hash_word(word, length, table_.index.key);
  }
  /// Asks for the index's slot of a hash ahead of its look-up, so that a
  /// batch of look-ups does not wait for memory one after another.
  void prefetch(std::uint32_t hash) const { __builtin_prefetch(&table_.index.slots[hash & table_.index.mask]); }
  /// The words are in `utf8` (or single bytes); the dictionary is complete.
  void finish(bool utf8);
  BuildStatus status() const { return status_; }

 private:
  bool fail(BuildStatus status);

  EntryTable table_;
  BuildStatus status_ = BUILD_DONE;
};
