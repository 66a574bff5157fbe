#include "cli/sequence_analyses.h"

#include <memory>
#include <vector>

#include "cli/reader_analyses.h"
#include "dictionary/utf8.h"
#include "host/processors.h"
#include "letters/text_block.h"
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

// One decision for all the files, as the dictionary takes it for them.
bool all_utf8(const std::vector<std::unique_ptr<TextBlock>>& texts) {
  Utf8Counts all;
  for (const auto& text : texts) {
    const Utf8Counts counts = count_utf8(text->data(), text->size());
    all.well_formed += counts.well_formed;
    all.ill_formed += counts.ill_formed;
  }
  return decides_utf8(all, 0);
}

}  // namespace

bool build_ngrams_of_files(Host& host, const Options& options, Errors& errors, Dictionary& result) {
  std::vector<std::unique_ptr<TextBlock>> texts;
  if (!read_files(host, options, errors, &texts)) return false;
  if (options.letters) {
    const bool utf8 = all_utf8(texts);
    const LetterRule rule{utf8 ? LETTERS_UTF8 : LETTERS_WINDOWS_1251, options.digits};
    NgramCounter counter(options.ngrams);
    for (const auto& text : texts) count_reader_ngrams(text->data(), text->size(), rule, counter);
    counter.take(result, utf8);
    return true;
  }
  std::vector<NgramText> parts;
  for (const auto& text : texts) parts.push_back({text->data(), text->size()});
  build_ngrams(parts, options.ngrams, options.jobs != 0 ? options.jobs : jobs_for_the_processors(), result);
  return true;
}

int run_concordance(Host&, const Options&, Errors&) { return EXIT_FAILED; }

int run_keywords(Host&, const Options&, Errors&) { return EXIT_FAILED; }
