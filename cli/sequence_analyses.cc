#include "cli/sequence_analyses.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/reader_analyses.h"
#include "concordance/concordance.h"
#include "corpus/corpus.h"
#include "cli/texts.h"
#include "dictionary/utf8.h"
#include "formats/concordance_lines.h"
#include "formats/dictionary_reader.h"
#include "formats/keyword_table.h"
#include "keywords/keywords.h"
#include "language/language.h"
#include "host/processors.h"
#include "io/text_block.h"
#include "ngrams/ngrams.h"

namespace {

// The files read whole, each on its own; false, said so, when one cannot be.
bool read_files(Host& host, const Options& options, Errors& errors, std::vector<std::unique_ptr<TextBlock>>* texts) {
  for (const std::string& file : options.files) {
    texts->push_back(std::make_unique<TextBlock>());
    if (!read_text(host, file, errors, texts->back().get())) return false;
  }
  return true;
}

}  // namespace

bool build_ngrams_of_file(Host& host, const Options& options, const std::string& file, Errors& errors,
                          Dictionary& result) {
  TextBlock text;
  if (!read_text(host, file, errors, &text)) return false;
  const Utf8Counts counts = count_utf8(text.data(), text.size());
  if (options.letters) {
    const bool utf8 = decides_utf8(counts, text.marks()) || counts.ill_formed == 0;
    NgramCounter counter(options.ngrams);
    count_reader_ngrams(text.data(), text.size(), {utf8 ? LETTERS_UTF8 : LETTERS_WINDOWS_1251, options.digits}, counter);
    counter.take(result, utf8);
    return true;
  }
  build_ngrams({{text.data(), text.size()}}, options.ngrams, options.jobs != 0 ? options.jobs : jobs_for_the_processors(),
               result);
  return true;
}

// Each file is read whole and searched in its own encoding; the lines keep
// the order of the files and of the text, unless --sort orders them.
int run_concordance(Host& host, const Options& options, Errors& errors) {
  std::vector<std::unique_ptr<TextBlock>> texts;
  if (!read_files(host, options, errors, &texts)) return EXIT_FAILED;
  const ContextSide side = options.context_order == CONTEXT_LEFT    ? SIDE_LEFT
                           : options.context_order == CONTEXT_RIGHT ? SIDE_RIGHT
                                                                    : SIDE_NONE;
  std::vector<Occurrence> all;
  std::vector<std::size_t> file_of;
  std::vector<bool> utf8_of;
  for (std::size_t f = 0; f < texts.size(); ++f) {
    const TextBlock& text = *texts[f];
    const Utf8Counts counts = count_utf8(text.data(), text.size());
    const bool utf8 = decides_utf8(counts, text.marks()) || counts.ill_formed == 0;
    const ConcordanceRule rule{options.letters, options.digits, utf8};
    utf8_of.push_back(rule.utf8);
    std::vector<SoughtWord> sought;
    for (const std::string& word : options.kwic) sought.push_back(sought_word(word, rule));
    for (Occurrence& found : find_occurrences(text.data(), text.size(), sought, rule, options.context, side)) {
      all.push_back(std::move(found));
      file_of.push_back(f);
    }
  }
  if (side != SIDE_NONE) {
    // The files' order stays among equal contexts: the sort is stable.
    std::vector<std::size_t> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return all[a].sort_words < all[b].sort_words; });
    std::vector<Occurrence> sorted;
    std::vector<std::size_t> sorted_files;
    for (std::size_t i : order) {
      sorted.push_back(std::move(all[i]));
      sorted_files.push_back(file_of[i]);
    }
    all = std::move(sorted);
    file_of = std::move(sorted_files);
  }
  std::vector<ConcordanceLine> lines;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Occurrence& found = all[i];
    const auto* bytes = reinterpret_cast<const char*>(texts[file_of[i]]->data());
    const auto span = [&](std::size_t from, std::size_t to) { return std::string_view(bytes + from, to - from); };
    // The context ends where its words do.
    lines.push_back({options.files[file_of[i]], found.line, found.word, span(found.left, found.word),
                     span(found.word, found.word_end), span(found.word_end, found.right), utf8_of[file_of[i]]});
  }
  return write_result(host, options, errors, [&](OutputStream& out) {
    if (!options.format_given) return write_concordance_columns(lines, out);
    return options.format == FORMAT_JSON ? write_concordance_json(lines, out) : write_concordance_tsv(lines, out);
  });
}

namespace {

bool ends_with(const std::string& name, std::string_view ending) {
  return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// A reference: a dictionary textan saved as tsv or json, told by its name's
// ending, or a text whose words the rule in use reads.
bool read_reference(Host& host, const Options& options, Errors& errors, const std::string& file, Dictionary& result) {
  TextBlock text;
  if (is_standard_input(file)) {
    errors.say(file, translated(CLI_REFERENCE_NOT_STDIN));
    return false;
  }
  if (!read_text(host, file, errors, &text)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
  if (ends_with(file, ".tsv") || ends_with(file, ".json")) {
    // Read as --merge reads a dictionary.
    Corpus corpus(true);
    const std::size_t bad_line = read_dictionary(bytes, corpus);
    if (bad_line != 0) {
      errors.say(file + ":" + std::to_string(bad_line), translated(CLI_NOT_A_DICTIONARY_LINE));
      return false;
    }
    result = corpus.take();
    return true;
  }
  build_by_rule(options, text, result, nullptr);
  return true;
}

}  // namespace

// The files together are the text, as for -d; each reference is read on
// its own and the counts of all of them added up.
int run_keywords(Host& host, const Options& options, Errors& errors) {
  std::vector<Dictionary> references;
  for (const std::string& file : options.references) {
    references.emplace_back();
    if (!read_reference(host, options, errors, file, references.back())) return EXIT_FAILED;
  }
  TextBlock text;
  for (const std::string& file : options.files) {
    if (!read_text(host, file, errors, &text)) return EXIT_FAILED;
  }
  Dictionary dictionary;
  build_by_rule(options, text, dictionary, nullptr);
  std::vector<Keyword> keywords = find_keywords(dictionary, references, options.negative);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (keywords[i].count < options.min_count || kept >= options.top) continue;
    if (kept != i) keywords[kept] = std::move(keywords[i]);
    ++kept;
  }
  keywords.resize(kept);
  return write_result(host, options, errors, [&](OutputStream& out) {
    switch (options.format) {
      case FORMAT_CSV: return write_keywords_csv(keywords, out);
      case FORMAT_JSON: return write_keywords_json(keywords, out);
      default: return write_keywords_tsv(keywords, out);
    }
  });
}
