#include "cli/sequence_analyses.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/corpus_inputs.h"
#include "cli/reader_analyses.h"
#include "concordance/concordance.h"
#include "concordance/stream_search.h"
#include "corpus/corpus.h"
#include "cli/texts.h"
#include "dictionary/utf8.h"
#include "formats/concordance_lines.h"
#include "formats/dictionary_reader.h"
#include "formats/keyword_table.h"
#include "keywords/keywords.h"
#include "language/language.h"
#include "host/host.h"
#include "io/text_block.h"
#include "ngrams/ngrams.h"
#include "ngrams/unicode_ngrams.h"

bool build_ngrams_of_file(Host& host, const Options& options, const std::string& file, Errors& errors,
                          Dictionary& result) {
  TextBlock text;
  if (!read_text(host, file, errors, &text)) return false;
  if (options.unicode) {
    const UnicodeEncoding encoding = encoding_of(text);
    NgramCounter counter(options.ngrams);
    check_unicode(count_unicode_ngrams(text.data(), text.size(), encoding, counter));
    counter.take(result, encoding == UNICODE_FROM_UTF8);
    return true;
  }
  if (options.letters) {
    const Utf8Counts counts = count_utf8(text.data(), text.size());
    const bool utf8 = decides_utf8(counts, text.marks()) || counts.ill_formed == 0;
    build_reader_ngrams(text.data(), text.size(), {utf8 ? LETTERS_UTF8 : LETTERS_WINDOWS_1251, options.digits},
                        options.ngrams, jobs_of(options), result);
    return true;
  }
  build_ngrams({{text.data(), text.size(), text.marks()}}, options.ngrams, jobs_of(options), result);
  return true;
}

namespace {

// The occurrences of the words in one file, in the order of its text, each
// with its own copy of its context; false, said so, when it cannot be read.
// The dictionary's rule reads the text as it comes; the reader's, the
// Unicode rules, or lines to be ordered by their context, hold it whole.
bool search_file(Host& host, const Options& options, const std::string& file, ContextSide side, Errors& errors,
                 StreamedConcordance& result) {
  if (!options.letters && !options.unicode && side == SIDE_NONE) {
    std::unique_ptr<TextSource> source = open_input(host, file, errors);
    if (source == nullptr) return false;
    const unsigned jobs = jobs_of(options);
    if (find_in_stream(*source, options.kwic, options.context, jobs, result)) return true;
    errors.say(file, translated(CLI_READ_ERROR));
    return false;
  }
  TextBlock text;
  if (!read_text(host, file, errors, &text)) return false;
  const Utf8Counts counts = count_utf8(text.data(), text.size());
  result.utf8 = decides_utf8(counts, text.marks()) || counts.ill_formed == 0;
  const ConcordanceRule rule{options.letters, options.digits, result.utf8, options.unicode};
  std::vector<SoughtWord> sought;
  for (const std::string& word : options.kwic) sought.push_back(sought_word(word, rule));
  FoundPiece& piece = result.pieces.emplace_back();
  for (Occurrence& found : find_occurrences(text.data(), text.size(), sought, rule, options.context, side)) {
    FoundInContext kept;
    kept.line = found.line;
    kept.offset = found.word;
    kept.at = piece.contexts.size();
    kept.size = found.right - found.left;
    piece.contexts.append(reinterpret_cast<const char*>(text.data()) + found.left, kept.size);
    kept.word = found.word - found.left;
    kept.word_end = found.word_end - found.left;
    piece.found.push_back(std::move(kept));
    // The folded words around it, which --sort orders the lines by.
    result.sort_words.push_back(std::move(found.sort_words));
  }
  return true;
}

// A piece of the lines is at most this many, so that even the one piece of
// a text held whole is made on several threads.
constexpr std::size_t PIECE_LINES = 4096;

// The lines of the files as their searches left them, in the order of the
// files and of their texts.
class FoundLines : public LinePieces {
 public:
  FoundLines(const std::vector<std::string>& names, const std::vector<StreamedConcordance>& files)
      : names_(names), files_(files) {
    for (std::size_t f = 0; f < files.size(); ++f) {
      for (const FoundPiece& piece : files[f].pieces) {
        for (std::size_t from = 0; from < piece.found.size(); from += PIECE_LINES) {
          pieces_.push_back({f, &piece, from, std::min(piece.found.size(), from + PIECE_LINES)});
        }
      }
    }
  }
  std::size_t pieces() const override { return pieces_.size(); }
  std::size_t lines_in(std::size_t piece) const override { return pieces_[piece].to - pieces_[piece].from; }
  ConcordanceLine line(std::size_t piece, std::size_t i) const override {
    const Piece& of = pieces_[piece];
    const FoundInContext& found = of.found->found[of.from + i];
    const std::string_view bytes = std::string_view(of.found->contexts).substr(found.at, found.size);
    // The context ends where its words do.
    return {names_[of.file], found.line, found.offset, bytes.substr(0, found.word),
            bytes.substr(found.word, found.word_end - found.word), bytes.substr(found.word_end), files_[of.file].utf8};
  }

 private:
  struct Piece {
    std::size_t file;
    const FoundPiece* found;
    std::size_t from;
    std::size_t to;
  };
  const std::vector<std::string>& names_;
  const std::vector<StreamedConcordance>& files_;
  std::vector<Piece> pieces_;
};

// The lines in another order, a piece of PIECE_LINES at a time.
class OrderedLines : public LinePieces {
 public:
  explicit OrderedLines(std::vector<ConcordanceLine> lines) : lines_(std::move(lines)) {}
  std::size_t pieces() const override { return (lines_.size() + PIECE_LINES - 1) / PIECE_LINES; }
  std::size_t lines_in(std::size_t piece) const override {
    return std::min(PIECE_LINES, lines_.size() - piece * PIECE_LINES);
  }
  ConcordanceLine line(std::size_t piece, std::size_t i) const override { return lines_[piece * PIECE_LINES + i]; }

 private:
  std::vector<ConcordanceLine> lines_;
};

// The lines ordered by the words before or after them, stably, so that the
// files' order stays among equal contexts.
std::vector<ConcordanceLine> ordered_by_context(const FoundLines& found, const std::vector<StreamedConcordance>& files) {
  std::vector<ConcordanceLine> lines;
  std::vector<const std::vector<std::string>*> sort_words;
  for (std::size_t piece = 0; piece < found.pieces(); ++piece) {
    for (std::size_t i = 0; i < found.lines_in(piece); ++i) lines.push_back(found.line(piece, i));
  }
  for (const StreamedConcordance& file : files) {
    for (const std::vector<std::string>& words : file.sort_words) sort_words.push_back(&words);
  }
  std::vector<std::size_t> order(lines.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return *sort_words[a] < *sort_words[b]; });
  std::vector<ConcordanceLine> sorted;
  sorted.reserve(lines.size());
  for (std::size_t i : order) sorted.push_back(lines[i]);
  return sorted;
}

}  // namespace

// Each file is searched in its own encoding; the lines keep the order of
// the files and of the text, unless --sort orders them.
int run_concordance(Host& host, const Options& options, Errors& errors) {
  const ContextSide side = options.context_order == CONTEXT_LEFT    ? SIDE_LEFT
                           : options.context_order == CONTEXT_RIGHT ? SIDE_RIGHT
                                                                    : SIDE_NONE;
  std::vector<StreamedConcordance> files(options.files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (!search_file(host, options, options.files[f], side, errors, files[f])) return EXIT_FAILED;
  }
  const FoundLines found(options.files, files);
  const OrderedLines ordered(side != SIDE_NONE ? ordered_by_context(found, files) : std::vector<ConcordanceLine>());
  const LinePieces& lines = side != SIDE_NONE ? static_cast<const LinePieces&>(ordered) : found;
  return write_result(host, options, errors, [&](OutputStream& out) {
    const unsigned jobs = jobs_of(options);
    if (!options.format_given) return write_concordance_columns(lines, jobs, out);
    if (options.format == FORMAT_JSON) return write_concordance_json(lines, jobs, out);
    return write_concordance_tsv(lines, jobs, out);
  });
}

namespace {

bool ends_with(const std::string& name, std::string_view ending) {
  return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// A reference: a dictionary textan saved as tsv or json, told by its name's
// ending, or a text whose words the rule in use reads; added to `corpus`.
bool read_reference(Host& host, const Options& options, Errors& errors, const std::string& file, Corpus& corpus) {
  TextBlock text;
  if (is_standard_input(file)) {
    errors.say(file, translated(CLI_REFERENCE_NOT_STDIN));
    return false;
  }
  if (!read_text(host, file, errors, &text)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
  if (ends_with(file, ".tsv") || ends_with(file, ".json")) {
    // Read as --merge reads a dictionary.
    const std::size_t bad_line = read_dictionary(bytes, corpus);
    if (bad_line != 0) {
      errors.say(file + ":" + std::to_string(bad_line), translated(CLI_NOT_A_DICTIONARY_LINE));
      return false;
    }
    return true;
  }
  Dictionary dictionary;
  build_by_rule(options, text, dictionary, nullptr);
  corpus.add(dictionary);
  return true;
}

// The reference corpus: every file of --reference, a directory standing for
// the files inside it as it does among the texts, each read on its own.
bool read_references(Host& host, const Options& options, Errors& errors, Dictionary& result) {
  Options listed = options;
  listed.files = options.references;
  listed.files0_from_given = false;
  bool all_found = true;
  const std::vector<std::string> files = list_inputs(host, listed, errors, &all_found);
  if (!all_found) return false;
  Corpus corpus(true);
  for (const std::string& file : files) {
    if (!read_reference(host, options, errors, file, corpus)) return false;
  }
  result = corpus.take();
  return true;
}

}  // namespace

// The files together are the text, as for -d; each reference is read on
// its own and the counts of all of them added up.
int run_keywords(Host& host, const Options& options, Errors& errors) {
  std::vector<Dictionary> references(1);
  if (!read_references(host, options, errors, references[0])) return EXIT_FAILED;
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
