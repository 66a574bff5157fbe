/*
 * Derives a text's figures from its finished dictionary, weighting each entry by its count, so the
 * text is not read again. CorpusSummary adds up the figures that are sums over files, and keeps a
 * merged word count for the two that are not, types and hapax, which total() works out at the end.
 */
#include "summary/summary.h"

#include <cstring>

#include "dictionary/utf8.h"
#include "dictionary/windows_1251.h"

namespace {
// An empty text gives 0 for every mean instead of a division by zero.
double ratio(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}
}  // namespace

double type_token_ratio(const TextSummary& summary) { return ratio(summary.types, summary.words); }
double mean_word_length(const TextSummary& summary) { return ratio(summary.characters, summary.words); }
double mean_sentence_length(const TextSummary& summary) { return ratio(summary.words, summary.sentences); }

// In Windows-1251 each byte is a character. In UTF-8 a well-formed sequence counts as one and an
// ill-formed byte as one by itself: D0 B6 FF makes two. The step of at least one byte keeps the
// loop moving.
std::uint64_t characters_of(const char* word, bool utf8) {
  const auto* at = reinterpret_cast<const unsigned char*>(word);
  const std::size_t size = std::strlen(word);
  if (!utf8) return size;
  std::uint64_t characters = 0;
  for (std::size_t i = 0; i < size; ++characters) {
    const std::size_t length = at[i] < 0x80 ? 1 : well_formed_length(at + i, size - i);
    i += length == 0 ? 1 : length;
  }
  return characters;
}

TextSummary summarize(const Dictionary& dictionary, std::uint64_t sentences) {
  TextSummary summary;
  summary.types = dictionary.size;
  summary.sentences = sentences;
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    const auto count = static_cast<std::uint64_t>(dictionary.counts[i]);
    summary.words += count;
    if (count == 1) ++summary.hapax;
    // Counts every occurrence: a word of four letters found three times adds 12.
    summary.characters += count * characters_of(dictionary.words[i], dictionary.utf8);
  }
  return summary;
}

// Types and hapax of a single file are not added: a word found once in each of two files is one
// type with count 2, and no hapax.
void CorpusSummary::add(const Dictionary& dictionary, std::uint64_t sentences) {
  const TextSummary one = summarize(dictionary, sentences);
  sum_.words += one.words;
  sum_.sentences += one.sentences;
  sum_.characters += one.characters;
  // The files' words are told apart as characters, as the corpus's
  // dictionary merges them: a Windows-1251 text's in UTF-8.
  std::string word;
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    if (dictionary.utf8) {
      counts_[dictionary.words[i]] += dictionary.counts[i];
    } else {
      windows_1251_to_utf8(dictionary.words[i], word);
      counts_[word] += dictionary.counts[i];
    }
  }
}

// Leaves sum_ untouched, so more files can be added after a total is taken.
TextSummary CorpusSummary::total() const {
  TextSummary total = sum_;
  total.types = counts_.size();
  total.hapax = 0;
  for (const auto& [word, count] : counts_) {
    if (count == 1) ++total.hapax;
  }
  return total;
}
