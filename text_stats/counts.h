// Counting the words and the sentences of a text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

class TextSource;

/// Counts the runs of bytes outside a class (words between separators,
/// sentences between sentence ends) over a text handed in blocks.
struct RunCounter {
  ByteClass boundaries;
  bool inside = false;  // the last byte seen was outside the class
  std::uint64_t runs = 0;

  explicit RunCounter(const ByteTable& boundary_class) : boundaries(boundary_class) {}
  void add(const unsigned char* data, std::size_t size);
  /// The count once the text has ended (a run still open is closed by the end).
  std::uint64_t total() const { return runs; }
};

/// Counts the sentences of a text handed in blocks: the stretches that hold
/// at least one word byte (a byte outside the word separators), each closed
/// by a run of sentence ends or by the end of the text. Blanks, line ends and
/// the other separators neither open nor make a sentence.
struct SentenceCounter {
  ByteClass separators{WORD_SEPARATORS};
  ByteClass ends{SENTENCE_ENDS};
  bool after_end = true;  // no word byte since the last sentence end, or the start
  std::uint64_t sentences = 0;

  void add(const unsigned char* data, std::size_t size) {
    sentences += count_sentence_starts(separators, ends, data, size, &after_end);
  }
  std::uint64_t total() const { return sentences; }
};

/// Reads the source to its end, leaving out a byte-order mark that starts
/// it; returns its words, or its sentences.
std::uint64_t count_words(TextSource& source);
std::uint64_t count_sentences(TextSource& source);

struct TextCounts {
  std::uint64_t words = 0;
  std::uint64_t sentences = 0;
};

/// Reads the source to its end once and counts both.
TextCounts count_words_and_sentences(TextSource& source);
