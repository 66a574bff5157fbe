/*
 * Sets the word counts of one text against those of several reference dictionaries pooled into one
 * corpus. Both sides are first gathered into maps keyed by the UTF-8 word, so dictionaries of
 * different encodings meet on equal keys. Each selected word then gets its figures from its two
 * counts and the two corpus totals, and the list is sorted last.
 */
#include "keywords/keywords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "dictionary/windows_1251.h"

namespace {

std::string in_utf8(const char* word, bool utf8) {
  if (utf8) return word;
  std::string out;
  for (const char* at = word; *at != '\0'; ++at) {
    char encoded[4];
    out.append(encoded, encode_utf8(windows_1251_code_point(static_cast<unsigned char>(*at)), encoded));
  }
  return out;
}

std::int64_t total_of(const Dictionary& dictionary) {
  std::int64_t total = 0;
  for (std::size_t i = 0; i < dictionary.size; ++i) total += dictionary.counts[i];
  return total;
}

// The guard matters: for a zero count, 0 * log(0) would be NaN, which would also upset the sort by
// log-likelihood.
double term(double observed, double expected) { return observed > 0 ? observed * std::log(observed / expected) : 0; }

}  // namespace

Keyword keyword_figures(std::int64_t count, std::int64_t total, std::int64_t reference_count,
                        std::int64_t reference_total) {
  Keyword keyword;
  keyword.count = count;
  keyword.reference_count = reference_count;
  const double a = static_cast<double>(count);
  const double b = static_cast<double>(reference_count);
  const double c = static_cast<double>(total);
  const double d = static_cast<double>(reference_total);
  keyword.per_million = c > 0 ? a / c * 1e6 : 0;
  keyword.reference_per_million = d > 0 ? b / d * 1e6 : 0;
  // With either corpus empty both figures stay 0, as the divisions below need two sizes above
  // zero.
  if (c > 0 && d > 0) {
    // Counts 20 of 1000 against 10 of 4000 give e1 = 6 and e2 = 24, a log-likelihood of about
    // 30.65 and a log ratio of log2(0.02 / 0.0025) = 3.
    const double e1 = c * (a + b) / (c + d);
    const double e2 = d * (a + b) / (c + d);
    keyword.log_likelihood = 2 * (term(a, e1) + term(b, e2));
    keyword.log_ratio = std::log2(((a > 0 ? a : 0.5) / c) / ((b > 0 ? b : 0.5) / d));
  }
  return keyword;
}

std::vector<Keyword> find_keywords(const Dictionary& text, const std::vector<Dictionary>& references, bool negative) {
  const std::int64_t total = total_of(text);
  std::int64_t reference_total = 0;
  std::unordered_map<std::string, std::int64_t> in_reference;
  for (const Dictionary& reference : references) {
    reference_total += total_of(reference);
    for (std::size_t i = 0; i < reference.size; ++i) {
      // Adding, not assigning, sums a word that several references share.
      in_reference[in_utf8(reference.words[i], reference.utf8)] += reference.counts[i];
    }
  }
  std::unordered_map<std::string, std::int64_t> in_text;
  for (std::size_t i = 0; i < text.size; ++i) in_text[in_utf8(text.words[i], text.utf8)] += text.counts[i];

  std::vector<Keyword> keywords;
  for (const auto& [word, count] : in_text) {
    const auto found = in_reference.find(word);
    const std::int64_t reference_count = found == in_reference.end() ? 0 : found->second;
    // More frequent here: a/c > b/d, without the rounding of a division.
    const bool positive = static_cast<long double>(count) * reference_total >
                          static_cast<long double>(reference_count) * total;
    // An equal share is not positive, so without negative an empty reference yields no keywords.
    if (!positive && !negative) continue;
    keywords.push_back(keyword_figures(count, total, reference_count, reference_total));
    keywords.back().word = word;
  }
  if (negative) {
    for (const auto& [word, reference_count] : in_reference) {
      // Words found in both corpora were already added by the loop above.
      if (in_text.count(word) != 0) continue;
      keywords.push_back(keyword_figures(0, total, reference_count, reference_total));
      keywords.back().word = word;
    }
  }
  std::sort(keywords.begin(), keywords.end(), [](const Keyword& x, const Keyword& y) {
    if (x.log_likelihood != y.log_likelihood) return x.log_likelihood > y.log_likelihood;
    // Words are unique here, so this tie-break makes the order independent of the maps' iteration
    // order.
    return x.word < y.word;
  });
  return keywords;
}
