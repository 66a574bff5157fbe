// The figures of the HTML report, a text at a time: those the other
// analyses give too (the word list, the letters, the sentences), from one
// reading that hands its words on to whoever counts more of them, and those no other analysis gives: how
// long the sentences are, where the most frequent words occur along a
// corpus, and how straight the rank/frequency curve runs on logarithmic
// axes. Words are read by the reader's rule (letters/reader_words.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "letters/char_frequencies.h"
#include "letters/reader_words.h"

/// How many stretches a dispersion row cuts the corpus into.
inline constexpr std::size_t DISPERSION_BINS = 400;

/// What one text gives the report.
struct TextFigures {
  LetterEncoding encoding = LETTERS_UTF8;  // as the text was read
  Dictionary words;    // folded, in the text's encoding, in the order they first occur
  std::uint64_t sentences = 0;
  /// sentence_lengths[n]: the sentences of n words.
  std::vector<std::uint64_t> sentence_lengths;
  std::vector<CharCount> letters;  // in the order they first occur
};

/// Is told each word of a text as the sentences are read, folded, in the
/// text's encoding.
class WordListener {
 public:
  virtual ~WordListener() = default;
  virtual void word(const unsigned char* folded, std::size_t length, bool starts_sentence) = 0;
};

/// The rule a text is read by: its encoding decided over the whole text,
/// `marks` being the byte-order marks left out before it, each a vote for
/// UTF-8.
LetterRule rule_of_text(const unsigned char* text, std::size_t size, std::uint64_t marks, bool digits);

/// The text's words and letters into `figures` (its encoding, words and
/// letters alone, so that read_sentences may fill the rest at the same
/// time). Throws std::bad_alloc when memory runs out.
void read_words_and_letters(const unsigned char* text, std::size_t size, LetterRule rule, std::uint64_t marks,
                            TextFigures* figures);

/// The text's sentences and their lengths into `figures`, every word told
/// to `listener` on the way. Throws std::bad_alloc when memory runs out.
void read_sentences(const unsigned char* text, std::size_t size, LetterRule rule, WordListener& listener,
                    TextFigures* figures);

/// Where the sought words occur in one text of a corpus: for each of them,
/// how often in each of the bins that cut the corpus's `total_words` words
/// into equal stretches, and how often in the text.
struct TextDispersion {
  std::vector<std::vector<std::uint32_t>> bins;
  std::vector<std::int64_t> occurrences;
};

/// `sought`: folded, in UTF-8 (a word that Windows-1251 cannot write
/// occurs in no such text); `first_word`: where the text
/// starts among the corpus's words. Throws std::bad_alloc when memory runs
/// out.
TextDispersion disperse(const unsigned char* text, std::size_t size, LetterRule rule,
                        const std::vector<std::string>& sought, std::uint64_t first_word, std::uint64_t total_words);

/// The least-squares line through the points (log10 rank, log10 count) of
/// counts sorted most frequent first; slope and intercept 0 with fewer than
/// two ranks.
struct ZipfLine {
  double slope = 0;
  double intercept = 0;
};
ZipfLine zipf_line(const std::vector<std::int64_t>& counts);
