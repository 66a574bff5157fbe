// Keywords: the words of a text set against a reference corpus, by the
// log-likelihood of their two counts (G2, in the two-cell form of Rayson
// and Garside, 2000) and by their log ratio.
//
// For a word that occurs a times in the text of c words and b times in the
// reference of d words, the expected counts are E1 = c(a+b)/(c+d) and
// E2 = d(a+b)/(c+d), and G2 = 2(a ln(a/E1) + b ln(b/E2)), a term of a zero
// count being zero. The log ratio is log2((a/c) / (b/d)), a zero count taken
// as 0.5 so that a word of one side alone has one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"

struct Keyword {
  std::string word;  // UTF-8
  std::int64_t count = 0;
  std::int64_t reference_count = 0;
  double per_million = 0;
  double reference_per_million = 0;
  double log_likelihood = 0;
  double log_ratio = 0;
};

/// The words more frequent in `text` than in the reference corpus, the
/// dictionaries of `references` together, or with `negative` every word of
/// either, sorted by their log-likelihood, the
/// largest first, and then by the word's bytes. The words of a
/// Windows-1251 dictionary are compared, and given, in UTF-8.
std::vector<Keyword> find_keywords(const Dictionary& text, const std::vector<Dictionary>& references, bool negative);

/// The figures of one word: its counts and the two corpora's sizes.
Keyword keyword_figures(std::int64_t count, std::int64_t total, std::int64_t reference_count,
                        std::int64_t reference_total);
