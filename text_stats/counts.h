// Commands 3 and 4: counting the words and the sentences of the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

struct Session;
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

/// Reads the source to its end; returns its words, or its sentences.
std::uint64_t count_words(TextSource& source);
std::uint64_t count_sentences(TextSource& source);

/// Command 3: prints "Dumite sa N".
void run_word_count(Session& session);
/// Command 4: prints "Izrecheniqta sa N".
void run_sentence_count(Session& session);
