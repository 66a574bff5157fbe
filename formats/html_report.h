// The HTML report (--html): one page that holds a text's or a corpus's
// figures, its word list and its charts, whole in itself: no script, style,
// font or picture comes from anywhere else, and the page asks for nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/writer.h"
#include "letters/char_frequencies.h"
#include "report/figures.h"
#include "summary/summary.h"

struct ReportFile {
  std::string name;  // as given; "-" is standard input
  TextSummary summary;
  std::uint64_t first_word = 0;  // where the file starts among the corpus's words
};

struct ReportWord {
  std::string word;  // folded, in the text's encoding
  std::int64_t count = 0;
  std::uint64_t range = 0;  // the files it occurs in
};

/// A row of the dispersion plot: a word, and its occurrences in each bin of
/// the corpus and in each file.
struct DispersionRow {
  std::string word;
  std::vector<std::uint32_t> bins;
  std::vector<std::int64_t> per_file;
};

struct HtmlReport {
  std::vector<ReportFile> files;
  TextSummary total;
  bool utf8 = true;  // the words are UTF-8; otherwise Windows-1251
  std::vector<ReportWord> words;        // the word list, most frequent first
  std::vector<std::int64_t> counts;     // every word's count, most frequent first
  ZipfLine zipf;
  std::vector<CharCount> letters;       // most frequent first
  std::vector<std::uint64_t> sentence_lengths;  // [n]: the sentences of n words
  std::vector<DispersionRow> dispersion;        // with several files
  /// The most frequent bigrams, "first second", with their counts (their
  /// range unused); where no sentence has two words, none, and the section
  /// is left out.
  std::vector<ReportWord> bigrams;
};

/// Writes the page; false if a write failed.
bool write_html_report(const HtmlReport& report, OutputStream& out);
