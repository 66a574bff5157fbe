#include "report/figures.h"

#include <cmath>
#include <cstring>

WordWalk start_walk(const std::vector<std::string>& sought, std::uint64_t total_words) {
  WordWalk walk;
  const std::size_t bins = total_words == 0 ? 0 : DISPERSION_BINS;
  walk.bins.assign(sought.size(), std::vector<std::uint32_t>(bins, 0));
  walk.occurrences.assign(sought.size(), 0);
  return walk;
}

namespace {

void end_sentence(std::uint64_t length, WordWalk* walk) {
  if (length == 0) return;
  if (walk->sentence_lengths.size() <= length) walk->sentence_lengths.resize(length + 1, 0);
  ++walk->sentence_lengths[length];
}

}  // namespace

void walk_text(const unsigned char* text, std::size_t size, LetterRule rule,
               const std::vector<std::string>& sought, std::uint64_t total_words, WordWalk* walk) {
  ReaderWords words(text, size, rule);
  ReaderWord word;
  std::uint64_t sentence = 0;
  while (words.next(&word)) {
    if (word.starts_sentence) {
      end_sentence(sentence, walk);
      sentence = 0;
    }
    ++sentence;
    // The sought words are few, ten at most: a look at each is cheaper than
    // a hash of every word of the text.
    for (std::size_t i = 0; i < sought.size(); ++i) {
      const std::string& wanted = sought[i];
      if (wanted.size() != word.folded_length || std::memcmp(wanted.data(), word.folded, wanted.size()) != 0) continue;
      const std::uint64_t bin = walk->words * DISPERSION_BINS / total_words;
      ++walk->bins[i][bin < DISPERSION_BINS ? bin : DISPERSION_BINS - 1];
      ++walk->occurrences[i];
      break;
    }
    ++walk->words;
  }
  end_sentence(sentence, walk);
}

ZipfLine zipf_line(const std::vector<std::int64_t>& counts) {
  ZipfLine line;
  const auto n = static_cast<double>(counts.size());
  if (counts.size() < 2) return line;
  double sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const double x = std::log10(static_cast<double>(i + 1));
    const double y = std::log10(static_cast<double>(counts[i]));
    sum_x += x;
    sum_y += y;
    sum_xx += x * x;
    sum_xy += x * y;
  }
  const double spread = n * sum_xx - sum_x * sum_x;
  if (spread <= 0) return line;
  line.slope = (n * sum_xy - sum_x * sum_y) / spread;
  line.intercept = (sum_y - line.slope * sum_x) / n;
  return line;
}
