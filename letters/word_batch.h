// Words counted in batches: all of a batch hashed, and their slots of the
// index asked for, before they are looked up one by one, so that the
// look-ups find their slots in the cache rather than each waiting for
// memory in turn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/word_counter.h"

class WordBatch {
 public:
  explicit WordBatch(WordCounter& counter) : counter_(counter) {}

  /// Takes the word of `length` bytes at `start` among the folded bytes;
  /// true once the batch is full and is to be counted.
  bool take(std::size_t start, std::size_t length) {
    Word& w = words_[count_++];
    w.start = start;
    w.length = length;
    return count_ == WORDS;
  }

  /// Counts the batch's words, which lie in `folded` with eight bytes
  /// readable past each; false when a new entry finds no memory.
  bool count(const unsigned char* folded) {
    for (std::size_t i = 0; i < count_; ++i) {
      Word& w = words_[i];
      w.hash = counter_.hash_of(folded + w.start, w.length);
      counter_.prefetch(w.hash);
    }
    for (std::size_t i = 0; i < count_; ++i) {
      const Word& w = words_[i];
      if (!counter_.add(folded + w.start, w.length, w.hash)) return false;
    }
    count_ = 0;
    return true;
  }

 private:
  static constexpr std::size_t WORDS = 32;
  // The start and the length apart: read as one 16-byte copy, they would
  // wait for the two stores that the word's reading made of them.
  struct Word {
    std::size_t start;
    std::uint32_t hash;
    std::size_t length;
  };
  WordCounter& counter_;
  Word words_[WORDS];
  std::size_t count_ = 0;
};
