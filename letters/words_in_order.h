// The distinct words of a text counted in parts on several threads, gathered
// in the order of their first occurrence while the parts are still being
// read: each part's new words, in the text's order of the parts, are looked
// up once among those gathered so far, so that once the last part is
// counted only the counts are left to add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary/word_hash.h"
#include "letters/part_tables.h"

class WordsInOrder {
 public:
  WordsInOrder();

  /// Takes the new entries of the next part in the text's order: those of
  /// table `table` from `begin`, whose words are `words`. Throws
  /// std::bad_alloc when there is no memory for them.
  void take(std::size_t table, std::size_t begin, const std::vector<const char*>& words);

  /// Makes `result` (its earlier entries released first) of the words
  /// gathered, each with its counts of every table added, on `threads`
  /// threads; the words move from the tables into it, and the tables are
  /// emptied. BUILD_DONE, or BUILD_NO_MEMORY_DICTIONARY, and then `result`
  /// holds no storage.
  BuildStatus finish(const std::vector<PartTable*>& tables, bool utf8, unsigned threads, Dictionary& result);

 private:
  struct Word {
    const char* bytes;
    std::uint32_t length;
    std::uint32_t hash;
    std::uint32_t table;  // where it came first
    std::size_t entry;
  };
  void grow();

  WordHashKey key_;
  std::vector<Word> words_;
  std::vector<std::uint32_t> slots_;  // a word's place plus one, 0 for none
  // For each table, the place among the words of each of its entries.
  std::vector<std::vector<std::uint32_t>> places_;
};
