/*
 * Reads a text in separate passes that share one letter rule, so that words, letters, sentences
 * and positions all rest on the same encoding. The rule has to be decided first; the pass for
 * words and letters and the pass for sentences then fill different fields of the same figures.
 * Placing sought words comes later, since it needs the word total of the whole corpus. The line
 * fit works on counts alone and touches no text.
 */
#include "report/figures.h"

#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "dictionary/windows_1251.h"

#include "letters/reader_dictionary.h"

namespace {

void end_sentence(std::uint64_t length, TextFigures* figures) {
  // A text's first word may start a sentence with nothing before it, and a text without words ends
  // one; neither is counted.
  if (length == 0) return;
  if (figures->sentence_lengths.size() <= length) figures->sentence_lengths.resize(length + 1, 0);
  ++figures->sentence_lengths[length];
  ++figures->sentences;
}

// A folded UTF-8 word as a Windows-1251 text writes it; empty, which no
// word is, where that code page has no byte for one of its characters.
std::string as_windows_1251(const std::string& word) {
  // The decoder turned round, built on the first call and shared by later ones; where two bytes
  // gave the same character, the lower would stay.
  static const std::unordered_map<std::string, unsigned char> bytes = [] {
    std::unordered_map<std::string, unsigned char> table;
    std::string character;
    for (unsigned byte = 1; byte < 256; ++byte) {
      character.clear();
      windows_1251_to_utf8(std::string(1, static_cast<char>(byte)), character);
      table.emplace(character, static_cast<unsigned char>(byte));
    }
    return table;
  }();
  std::string converted;
  for (std::size_t at = 0; at < word.size();) {
    // Tries one, two, then three bytes until the table knows them: for the two-byte "я" the lead
    // byte alone is no key, so length stops at 2.
    std::size_t length = 1;
    while (length <= 3 && at + length <= word.size() && bytes.count(word.substr(at, length)) == 0) ++length;
    if (length > 3 || at + length > word.size()) return {};
    converted += static_cast<char>(bytes.at(word.substr(at, length)));
    at += length;
  }
  return converted;
}

}  // namespace

LetterRule rule_of_text(const unsigned char* text, std::size_t size, std::uint64_t marks, bool digits) {
  return {letter_encoding_of(text, size, marks), digits};
}

void read_words_and_letters(const unsigned char* text, std::size_t size, LetterRule rule, std::uint64_t marks,
                            TextFigures* figures) {
  figures->encoding = rule.encoding;
  if (build_reader_dictionary(text, size, rule, figures->words) != BUILD_DONE) throw std::bad_alloc();
  CharacterCounter characters;
  // The marks go in ahead of the text, as letters are listed in the order they first occur.
  for (std::uint64_t i = 0; i < marks; ++i) characters.add_mark();
  characters.add(text, size);
  figures->letters = characters.finish(true, rule.digits);
}

void read_sentences(const unsigned char* text, std::size_t size, LetterRule rule, WordListener& listener,
                    TextFigures* figures) {
  ReaderWords words(text, size, rule);
  ReaderWord word;
  std::uint64_t sentence = 0;
  while (words.next(&word)) {
    if (word.starts_sentence) {
      end_sentence(sentence, figures);
      sentence = 0;
    }
    ++sentence;
    listener.word(word.folded, word.folded_length, word.starts_sentence);
  }
  // No later word closes the last sentence, so it is closed here.
  end_sentence(sentence, figures);
}

TextDispersion disperse(const unsigned char* text, std::size_t size, LetterRule rule,
                        const std::vector<std::string>& sought, std::uint64_t first_word, std::uint64_t total_words) {
  std::vector<std::string> converted;
  if (rule.encoding == LETTERS_WINDOWS_1251) {
    // A word that cannot be converted keeps its place as an empty string, so index i means the
    // same word in both lists.
    for (const std::string& word : sought) converted.push_back(as_windows_1251(word));
  }
  const std::vector<std::string>& wanted_words = converted.empty() ? sought : converted;
  TextDispersion found;
  found.bins.assign(sought.size(), std::vector<std::uint32_t>(total_words == 0 ? 0 : DISPERSION_BINS, 0));
  found.occurrences.assign(sought.size(), 0);
  ReaderWords words(text, size, rule);
  ReaderWord word;
  for (std::uint64_t at = first_word; words.next(&word); ++at) {
    // The sought words are few, ten at most: a look at each is cheaper than
    // a hash of every word of the text.
    for (std::size_t i = 0; i < wanted_words.size(); ++i) {
      const std::string& wanted = wanted_words[i];
      if (wanted.size() != word.folded_length || std::memcmp(wanted.data(), word.folded, wanted.size()) != 0) continue;
      // Rounds down: word 250 of 1000 falls in bin 250 * 400 / 1000 = 100. A position at or past
      // the total goes to the last bin.
      const std::uint64_t bin = at * DISPERSION_BINS / total_words;
      ++found.bins[i][bin < DISPERSION_BINS ? bin : DISPERSION_BINS - 1];
      ++found.occurrences[i];
      // If a word is sought twice, only its first entry is counted.
      break;
    }
  }
  return found;
}

ZipfLine zipf_line(const std::vector<std::int64_t>& counts) {
  ZipfLine line;
  const auto n = static_cast<double>(counts.size());
  if (counts.size() < 2) return line;
  double sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const double x = std::log10(static_cast<double>(i + 1));
    // Counts must be above zero, since the logarithm of 0 is minus infinity and would spoil the
    // sums.
    const double y = std::log10(static_cast<double>(counts[i]));
    sum_x += x;
    sum_y += y;
    sum_xx += x * x;
    sum_xy += x * y;
  }
  const double spread = n * sum_xx - sum_x * sum_x;
  if (spread <= 0) return line;
  // Counts 100 and 10 give the points (0, 2) and (0.301, 1), so the slope is about -3.32 and the
  // intercept 2.
  line.slope = (n * sum_xy - sum_x * sum_y) / spread;
  line.intercept = (sum_y - line.slope * sum_x) / n;
  return line;
}
