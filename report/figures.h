// The figures of the HTML report that no other analysis gives: how long the
// sentences are, where the most frequent words occur along a corpus, and how
// straight the rank/frequency curve runs on logarithmic axes. Words are read
// by the reader's rule (letters/reader_words.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "letters/reader_words.h"

/// How many stretches a dispersion row cuts the corpus into.
inline constexpr std::size_t DISPERSION_BINS = 400;

/// What one walk over a corpus's texts gathers, text after text.
struct WordWalk {
  /// sentence_lengths[n]: the sentences of n words.
  std::vector<std::uint64_t> sentence_lengths;
  /// For each sought word, how often it occurs in each of the bins that
  /// cut the corpus's `total_words` words into equal stretches.
  std::vector<std::vector<std::uint32_t>> bins;
  /// How often each sought word occurred.
  std::vector<std::uint64_t> occurrences;
  /// The words read so far: where the next text starts.
  std::uint64_t words = 0;
};

/// Starts a walk for the folded `sought` words over a corpus of
/// `total_words` words.
WordWalk start_walk(const std::vector<std::string>& sought, std::uint64_t total_words);

/// Reads one text of the corpus into `walk`. Throws std::bad_alloc when
/// memory runs out.
void walk_text(const unsigned char* text, std::size_t size, LetterRule rule,
               const std::vector<std::string>& sought, std::uint64_t total_words, WordWalk* walk);

/// The least-squares line through the points (log10 rank, log10 count) of
/// counts sorted most frequent first; slope and intercept 0 with fewer than
/// two ranks.
struct ZipfLine {
  double slope = 0;
  double intercept = 0;
};
ZipfLine zipf_line(const std::vector<std::int64_t>& counts);
