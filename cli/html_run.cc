#include "cli/html_run.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "cli/reader_analyses.h"
#include "formats/html_report.h"
#include "letters/char_frequencies.h"
#include "io/text_block.h"
#include "report/figures.h"
#include "summary/summary.h"

namespace {

// The word list's length when --top is not given, and how many words the
// dispersion plot follows.
constexpr std::size_t LISTED_WORDS = 1000;
constexpr std::size_t DISPERSED_WORDS = 10;

// The corpus's words in the order they first occur, with their counts and
// the files they occur in. The words of one text are distinct already: the
// index is made only when a second text comes.
struct CorpusWords {
  std::vector<ReportWord> entries;
  std::unordered_map<std::string, std::size_t> index;
  std::size_t texts = 0;

  void add(const Dictionary& dictionary) {
    if (++texts == 2) {
      for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].word, i);
    }
    for (std::size_t i = 0; i < dictionary.size; ++i) {
      if (texts == 1) {
        entries.push_back({dictionary.words[i], dictionary.counts[i], 1});
        continue;
      }
      auto [at, added] = index.emplace(dictionary.words[i], entries.size());
      if (added) entries.push_back({dictionary.words[i], 0, 0});
      entries[at->second].count += dictionary.counts[i];
      ++entries[at->second].range;
    }
  }

  /// The summary of all the texts, as CorpusSummary counts it, from the
  /// texts' own.
  TextSummary total(const std::vector<ReportFile>& files) const {
    TextSummary sum;
    for (const ReportFile& file : files) {
      sum.words += file.summary.words;
      sum.sentences += file.summary.sentences;
      sum.characters += file.summary.characters;
    }
    sum.types = entries.size();
    for (const ReportWord& entry : entries) {
      if (entry.count == 1) ++sum.hapax;
    }
    return sum;
  }
};

void add_letters(std::vector<CharCount>& total, const std::vector<CharCount>& one) {
  for (const CharCount& letter : one) {
    auto at = std::find_if(total.begin(), total.end(), [&](const CharCount& c) { return c.code == letter.code; });
    if (at == total.end()) {
      total.push_back(letter);
    } else {
      at->count += letter.count;
    }
  }
}

}  // namespace

int run_html(Host& host, const Options& options, Errors& errors) {
  HtmlReport report;
  CorpusWords words;
  bool any_words = false;
  for (const std::string& file : options.files) {
    TextBlock text;
    if (!read_text(host, file, errors, &text)) return EXIT_FAILED;
    Dictionary dictionary;
    std::uint64_t sentences = 0;
    build_by_rule(options, text, dictionary, &sentences);
    report.files.push_back({file, summarize(dictionary, sentences), 0});
    words.add(dictionary);
    if (dictionary.size > 0 && !any_words) {
      report.utf8 = dictionary.utf8;
      any_words = true;
    }
    CharacterCounter characters;
    characters.add(text.data(), text.size());
    add_letters(report.letters, characters.finish(true, options.digits));
  }
  report.total = words.total(report.files);
  std::uint64_t start = 0;
  for (ReportFile& file : report.files) {
    file.first_word = start;
    start += file.summary.words;
  }

  // Most frequent first; words of one count in the order they first came,
  // as -d sorts them.
  std::vector<ReportWord>& entries = words.entries;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ReportWord& a, const ReportWord& b) { return a.count > b.count; });
  report.counts.reserve(entries.size());
  for (const ReportWord& entry : entries) report.counts.push_back(entry.count);
  report.zipf = zipf_line(report.counts);
  std::stable_sort(report.letters.begin(), report.letters.end(),
                   [](const CharCount& a, const CharCount& b) { return a.count > b.count; });

  // The second reading: the sentences' lengths, and where the most frequent
  // words occur.
  std::vector<std::string> sought;
  for (std::size_t i = 0; i < entries.size() && i < DISPERSED_WORDS && options.files.size() > 1; ++i) {
    sought.push_back(entries[i].word);
  }
  WordWalk walk = start_walk(sought, report.total.words);
  std::vector<std::vector<std::int64_t>> per_file(sought.size());
  for (const std::string& file : options.files) {
    TextBlock text;
    if (!read_text(host, file, errors, &text)) return EXIT_FAILED;
    const std::vector<std::uint64_t> before = walk.occurrences;
    const LetterRule rule{letter_encoding_of(text.data(), text.size(), text.marks()), options.digits};
    walk_text(text.data(), text.size(), rule, sought, report.total.words, &walk);
    for (std::size_t i = 0; i < sought.size(); ++i) {
      per_file[i].push_back(static_cast<std::int64_t>(walk.occurrences[i] - before[i]));
    }
  }
  report.sentence_lengths = std::move(walk.sentence_lengths);
  for (std::size_t i = 0; i < sought.size(); ++i) {
    report.dispersion.push_back({sought[i], std::move(walk.bins[i]), std::move(per_file[i])});
  }

  // The bigrams' section waits for the n-gram counts: fill report.bigrams
  // from them, most frequent first, and the page shows it.
  const std::uint64_t top = options.top == UINT64_MAX ? LISTED_WORDS : options.top;
  for (const ReportWord& entry : entries) {
    if (report.words.size() >= top) break;
    if (entry.count >= options.min_count) report.words.push_back(entry);
  }
  return write_result(host, options, errors, [&](OutputStream& out) { return write_html_report(report, out); });
}
