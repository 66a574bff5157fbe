// The figures of a text's summary: how many words and distinct words, how
// rich the vocabulary, how many words occur once, how long the words and
// the sentences are. They come from the text's dictionary, built by the word
// rule in use, and its sentence count.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "dictionary/dictionary.h"

struct TextSummary {
  std::uint64_t words = 0;       // tokens: every occurrence
  std::uint64_t types = 0;       // distinct words
  std::uint64_t hapax = 0;       // words that occur once
  std::uint64_t sentences = 0;
  std::uint64_t characters = 0;  // of all the words' occurrences
};

/// Type/token ratio, mean word length in characters and mean sentence length
/// in words; 0 where there is nothing to divide.
double type_token_ratio(const TextSummary& summary);
double mean_word_length(const TextSummary& summary);
double mean_sentence_length(const TextSummary& summary);

/// The characters of a dictionary's word: its code points when the words are
/// UTF-8 (a stray byte one of its own), else its bytes.
std::uint64_t characters_of(const char* word, bool utf8);

/// The summary of a text from its dictionary and its sentence count.
TextSummary summarize(const Dictionary& dictionary, std::uint64_t sentences);

/// The summary of several texts together: words counted across them all.
class CorpusSummary {
 public:
  void add(const Dictionary& dictionary, std::uint64_t sentences);
  TextSummary total() const;

 private:
  std::unordered_map<std::string, std::int64_t> counts_;
  TextSummary sum_;
};
