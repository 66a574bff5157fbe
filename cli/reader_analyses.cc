/*
 * Runs the analyses that take texts by the options' word rule or character by character, and loads
 * the stop words. For a summary each file is read whole, made into a dictionary of its own and
 * added to the corpus, so one text is in memory at a time. Characters are instead counted block by
 * block and merged by code. Both hand their rows to write_result, which opens the destination only
 * after the input has been read.
 */
#include "cli/reader_analyses.h"

#include <new>
#include <unordered_map>

#include "cli/texts.h"
#include "formats/char_table.h"
#include "formats/summary_table.h"
#include "language/language.h"
#include "letters/char_frequencies.h"
#include "letters/reader_dictionary.h"
#include "segmentation/unicode_words.h"
#include "summary/summary.h"
#include "text_stats/counts.h"

namespace {

// A text in memory, handed out as the keyboard's is: the text mode was
// applied and the mark left out when it was read.
class TextInMemory : public BlockSource {
 public:
  // Holds a reference, so the text must outlive this source.
  explicit TextInMemory(const TextBlock& text) : text_(text) {}
  bool next_block(const unsigned char** data, std::size_t* size) override {
    // The whole text goes out as one block, once; an empty text ends at once, without an empty
    // block.
    if (given_ || text_.size() == 0) return false;
    given_ = true;
    *data = text_.data();
    *size = text_.size();
    return true;
  }

 private:
  const TextBlock& text_;
  bool given_ = false;
};

// The encoding is judged from the bytes and marks of this text, so a rule must not be reused for
// another text.
LetterRule letter_rule(const Options& options, const TextBlock& text) {
  return {letter_encoding_of(text.data(), text.size(), text.marks()), options.digits};
}

// Turns a builder's failure into the exception that build_by_rule promises.
void check(bool done) {
  if (!done) throw std::bad_alloc();
}

}  // namespace

bool read_text(Host& host, const std::string& file, Errors& errors, TextBlock* text) {
  std::unique_ptr<TextSource> source = open_input(host, file, errors);
  // open_input has already said why, so nothing is added here.
  if (source == nullptr) return false;
  if (text->append(*source)) return true;
  errors.say(file, translated(CLI_READ_ERROR));
  return false;
}

void build_by_rule(const Options& options, const TextBlock& text, Dictionary& dictionary,
                   std::uint64_t* sentences) {
  if (options.letters) {
    // One rule serves both calls, so that words and sentences are read in the same encoding.
    const LetterRule rule = letter_rule(options, text);
    check(build_reader_dictionary(text.data(), text.size(), rule, dictionary) == BUILD_DONE);
    if (sentences != nullptr) *sentences = count_reader_words(text.data(), text.size(), rule).sentences;
  } else if (options.unicode) {
    const UnicodeEncoding encoding = encoding_of(text);
    const unsigned jobs = jobs_of(options);
    check_unicode(unicode_build_dictionary(text.data(), text.size(), encoding, dictionary, nullptr, jobs));
    if (sentences != nullptr) check_unicode(unicode_count_sentences(text.data(), text.size(), encoding, sentences, jobs));
  } else {
    TextInMemory blocks(text);
    TextSource source(blocks);
    check(build_dictionary(source, dictionary) == BUILD_DONE);
    if (sentences != nullptr) {
      // The first source is used up by the dictionary, and TextInMemory does not rewind, so the
      // sentences need a new pair.
      TextInMemory again(text);
      TextSource second(again);
      *sentences = count_sentences(second);
    }
  }
}

bool load_stop_words(Host& host, const Options& options, Errors& errors, StopWords* stop_words) {
  for (const std::string& list : options.stop_words) {
    // Built-in names are tried first, so a file with the same name as a built-in list is not
    // opened.
    if (const char* built_in = built_in_stop_words(list)) {
      stop_words->add_list(built_in);
      continue;
    }
    TextBlock text;
    if (is_standard_input(list) || !read_text(host, list, errors, &text)) {
      // Standard input skips read_text and needs its message here; read_text has said its own
      // failure.
      if (is_standard_input(list)) errors.say(list, translated(CLI_STOP_WORDS_NOT_STDIN));
      return false;
    }
    stop_words->add_list(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  }
  return true;
}

// Each file is decoded on its own, so that a corpus may mix encodings, as it
// comes, without being held whole; the characters keep the order in which
// they first occur in the files.
int run_chars(Host& host, const Options& options, Errors& errors) {
  std::vector<CharCount> total;
  std::unordered_map<char32_t, std::size_t> entry_of;
  for (const std::string& file : options.files) {
    std::unique_ptr<TextSource> source = open_input(host, file, errors);
    if (source == nullptr) return EXIT_FAILED;
    CharacterCounter counter;
    source->skip_byte_order_mark();
    const unsigned char* block;
    std::size_t size;
    while (source->next_block(&block, &size)) counter.add(block, size);
    // A mark the source left out is not in the blocks, so the counter is told of it separately.
    if (source->left_out_mark()) counter.add_mark();
    // next_block ends the loop on a failure as well as at the end, so the two are told apart here.
    if (source->failed()) {
      errors.say(file, translated(CLI_READ_ERROR));
      return EXIT_FAILED;
    }
    for (const CharCount& c : counter.finish(options.letters, options.digits)) {
      // The index is taken before the push, so a new code points at the entry about to be added.
      // Files giving a:3 b:1 and then b:2 c:5 end as a:3 b:3 c:5.
      auto [at, added] = entry_of.emplace(c.code, total.size());
      if (added) total.push_back({c.code, 0});
      total[at->second].count += c.count;
    }
  }
  std::vector<SortOrder> orders = options.orders;
  // The most frequent first when only their number is given.
  if (orders.empty() && options.top != UINT64_MAX) orders.push_back(COUNT_DESCENDING);
  for (SortOrder order : orders) sort_characters(total, order);
  // The limit is cut to the entries there are: with the default UINT64_MAX and 40 characters it is
  // 40.
  keep_characters(total, options.min_count, options.top > total.size() ? total.size() : options.top);
  return write_result(host, options, errors, [&](OutputStream& out) {
    switch (options.format) {
      case FORMAT_CSV: return write_characters_csv(total, out);
      case FORMAT_JSON: return write_characters_json(total, out);
      default: return write_characters_tsv(total, out);
    }
  });
}

// A file that cannot be read is said so, and the others are summed up.
int run_summary(Host& host, const Options& options, Errors& errors, bool all_found) {
  std::vector<SummaryLine> lines;
  CorpusSummary corpus;
  bool all_read = all_found;
  for (const std::string& file : options.files) {
    TextBlock text;
    if (!read_text(host, file, errors, &text)) {
      all_read = false;
      continue;
    }
    Dictionary dictionary;
    std::uint64_t sentences = 0;
    build_by_rule(options, text, dictionary, &sentences);
    lines.push_back({file, false, summarize(dictionary, sentences)});
    corpus.add(dictionary, sentences);
  }
  // With nothing read and a failure already said, no output is opened, so an existing result file
  // is left alone.
  if (lines.empty() && !all_read) return EXIT_FAILED;
  // Goes by the files asked for, not those read, so the total row appears even when just one could
  // be read.
  if (options.files.size() > 1) lines.push_back({"", true, corpus.total()});
  const int status = write_result(host, options, errors, [&](OutputStream& out) {
    if (!options.format_given) return write_summary_columns(lines, out);
    return options.format == FORMAT_JSON ? write_summary_json(lines, out) : write_summary_tsv(lines, out);
  });
  // The rows that could be made are written, yet an unread file still fails the run; a failed
  // write keeps its own status.
  return status == EXIT_OK && !all_read ? EXIT_FAILED : status;
}
