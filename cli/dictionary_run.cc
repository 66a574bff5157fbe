#include "cli/dictionary_run.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cli/corpus_build.h"
#include "cli/corpus_inputs.h"
#include "cli/reader_analyses.h"
#include "cli/sequence_analyses.h"
#include "cli/texts.h"
#include "corpus/corpus.h"
#include "corpus/merge_on_threads.h"
#include "dictionary/sort.h"
#include "formats/dictionary_file.h"
#include "formats/dictionary_reader.h"
#include "formats/export_formats.h"
#include "formats/texts.h"
#include "host/directory_listing.h"
#include "host/processors.h"
#include "language/language.h"
#include "letters/reader_build.h"

namespace {

// What csv and json call an entry.
const char* entry_key(const Options& options) { return options.ngrams != 0 ? "ngram" : "word"; }

// Builds the dictionary of one text; false, with the reason said, when the
// text could not be read to its end, and then nothing of it is kept.
bool build_one(Host& host, const Options& options, const std::string& file, Errors& errors, Progress& progress,
               Dictionary& result) {
  if (options.ngrams != 0) return build_ngrams_of_file(host, options, file, errors, result);
  std::unique_ptr<TextSource> source = open_input(host, file, errors, &progress);
  if (source == nullptr) return false;
  const unsigned jobs = jobs_of(options);
  if (options.letters) {
    const BuildStatus status = build_reader_dictionary(*source, options.digits, jobs, result);
    if (status != BUILD_DONE && status != BUILD_READ_ERROR) throw std::bad_alloc();
  } else if (options.unicode) {
    const ReaderStatus status = build_dictionary_as_a_reader(*source, result, nullptr, jobs);
    if (status != READER_READ_ERROR) check_reader(status);
  } else {
    const BuildStatus status = build_dictionary(*source, result, nullptr, dictionary_jobs_of(options, *source));
    // Every other failure of a build is memory that ran out.
    if (status != BUILD_DONE && status != BUILD_READ_ERROR) throw std::bad_alloc();
  }
  if (source->failed()) {
    errors.say(file, translated(CLI_READ_ERROR));
    release_dictionary(result);
    return false;
  }
  return true;
}

// The threads of a corpus's build: the files' merge is most of its work,
// and it is shared out on two processors already.
unsigned files_jobs(const Options& options) {
  return options.jobs != 0 ? options.jobs : jobs_for_many_files();
}

// The options that shape a dictionary, applied to it: the sorts in turn,
// the least count and range, the first N; the ranges kept where asked for.
SortOrder shape(Dictionary& dictionary, const Options& options, const StopWords& stop_words) {
  stop_words.remove_from(dictionary, options.ngrams != 0);
  std::vector<SortOrder> orders = options.orders;
  // The most frequent words first when only their number is given.
  if (orders.empty() && options.top != UINT64_MAX) orders.push_back(COUNT_DESCENDING);
  SortOrder last_order = UNSORTED;
  for (SortOrder order : orders) {
    sort_dictionary(dictionary, order);
    last_order = order;
  }
  const std::size_t top = options.top > dictionary.size ? dictionary.size : static_cast<std::size_t>(options.top);
  keep_entries(dictionary, options.min_count, top, options.min_range);
  if (!options.range) forget_ranges(dictionary);
  return last_order;
}

bool write_merged(const Dictionary& dictionary, const Options& options, const std::vector<std::string>& inputs,
                  SortOrder last_order, OutputStream& out) {
  switch (options.format) {
    case FORMAT_TSV: return write_tsv(dictionary, out, files_jobs(options));
    case FORMAT_CSV: return write_csv(dictionary, out, entry_key(options), files_jobs(options));
    case FORMAT_JSON: return write_json(dictionary, out, entry_key(options), files_jobs(options));
    case FORMAT_FILE: break;
  }
  // The header names the files as given, or the keyboard for standard input.
  std::string source;
  for (const std::string& file : inputs) {
    if (!source.empty()) source += ' ';
    source += is_standard_input(file) ? FILE_KEYBOARD_LABEL : file;
  }
  return write_dictionary_file(dictionary, last_order, source.c_str(), out);
}

PerFileForm per_file_form(const Options& options) {
  switch (options.format) {
    case FORMAT_CSV: return PER_FILE_CSV;
    case FORMAT_JSON: return PER_FILE_JSON;
    default: return PER_FILE_TSV;
  }
}


// The output held as it was written, piece by piece, so that it is never
// copied whole while it grows.
class HeldPieces : public OutputStream {
 public:
  bool write(const char* data, std::size_t size) override {
    pieces_.emplace_back(data, size);
    return true;
  }
  bool write_to(OutputStream& out) const {
    for (const std::string& piece : pieces_) {
      if (!out.write(piece.data(), piece.size())) return false;
    }
    return true;
  }

 private:
  std::deque<std::string> pieces_;
};

// Writes the result where it goes: a run that left out a file leaves the
// output file as it was, and writes what it has to standard output.
template <typename Write>
int deliver(Host& host, const Options& options, Errors& errors, bool all_read, Write write) {
  Options destined = options;
  if (!all_read) destined.output.clear();
  Destination destination(host, destined, errors);
  if (!destination.open()) return EXIT_FAILED;
  if (!destination.finish(write(destination.stream()))) return EXIT_FAILED;
  return all_read ? EXIT_OK : EXIT_FAILED;
}

// Reads the dictionaries to merge, in their order, into `merged`, on the
// threads of a build where there are several; false, with the line said,
// at the first line that is not of such a dictionary. A file that cannot be
// read is said and left out.
bool merge_inputs(Host& host, const Options& options, const std::vector<std::string>& inputs, Errors& errors,
                  Progress* progress, bool* all_read, Dictionary& merged) {
  const unsigned jobs = jobs_of(options);
  std::unique_ptr<MergeOnThreads> threads;
  if (jobs > 1) threads = std::make_unique<MergeOnThreads>(jobs);
  if (threads != nullptr && threads->started_threads() == 0) threads.reset();
  Corpus corpus(true);
  EntrySink& sink = threads != nullptr ? static_cast<EntrySink&>(*threads) : corpus;
  // On one thread, one buffer for all the inputs, made as large as a file
  // before it is read: neither grown nor given back to the system file after
  // file. The threads keep each text until its words are merged.
  std::string bytes;
  for (const std::string& file : inputs) {
    std::shared_ptr<std::string> kept;
    std::string* text = &bytes;
    if (threads != nullptr) {
      kept = std::make_shared<std::string>();
      text = kept.get();
    }
    text->clear();
    if (!is_standard_input(file)) text->reserve(size_of_file(file));
    if (!read_bytes(host, file, errors, *text, progress)) {
      *all_read = false;
      continue;
    }
    if (threads != nullptr) threads->hold(kept);
    const std::size_t bad_line = read_dictionary(*text, sink, threads != nullptr ? threads->started_threads() : 1);
    if (bad_line != 0) {
      errors.say(file + ":" + std::to_string(bad_line), translated(CLI_NOT_A_DICTIONARY_LINE));
      return false;
    }
  }
  merged = threads != nullptr ? threads->finish() : corpus.take();
  return true;
}

}  // namespace

std::unique_ptr<Progress> progress_of(Host& host, const Options& options, const std::vector<std::string>& inputs) {
  const bool shown = options.progress == PROGRESS_ALWAYS ||
                     (options.progress == PROGRESS_AT_A_TERMINAL && host.error_output_is_terminal());
  // The sizes are looked at only for a line that is shown; one input of no
  // known size, such as a pipe, leaves the total unknown.
  std::uint64_t total = 0;
  for (std::size_t i = 0; shown && i < inputs.size(); ++i) {
    std::string reason;
    if (is_standard_input(inputs[i]) || path_kind(inputs[i], true, reason) != PATH_FILE) {
      total = 0;
      break;
    }
    total += size_of_file(inputs[i]);
  }
  return std::make_unique<Progress>(host.error_output(), shown, total, inputs.size(), translated(CLI_PROGRESS_FILES));
}

int run_dictionary(Host& host, const Options& options, Errors& errors, bool all_found) {
  StopWords stop_words;
  if (!load_stop_words(host, options, errors, &stop_words)) return EXIT_FAILED;
  bool all_read = all_found;
  const std::vector<std::string>& inputs = options.files;
  std::vector<std::string> inputs_read = inputs;
  const std::unique_ptr<Progress> progress = progress_of(host, options, inputs);
  // The command line's exports are in UTF-8; the menu's file keeps the bytes
  // of Windows-1251 texts, until a UTF-8 text joins them.
  const bool utf8 = options.format != FORMAT_FILE || options.merge;

  if (options.per_file) {
    // Each file's lines are written once it and the files before it are
    // done. The output file's are held until the end, since a file left out
    // sends them all to standard output; standard output's go out at once.
    const bool held = all_read && !options.output.empty();
    std::unique_ptr<Destination> destination;
    if (!held) {
      Options destined = options;
      destined.output.clear();
      destination = std::make_unique<Destination>(host, destined, errors);
      if (!destination->open()) return EXIT_FAILED;
    }
    HeldPieces kept;
    const PerFileForm form = per_file_form(options);
    PerFileWriter writer(held ? kept : destination->stream(), form, entry_key(options));
    // Its lines are written on the thread that built the file.
    const auto shape_file = [&](const std::string& file, Dictionary& own) {
      convert_to_utf8(own);
      count_as_one_text(own);
      shape(own, options, stop_words);
      return per_file_lines({file, std::move(own)}, form, entry_key(options));
    };
    const auto take_file = [&](std::string& lines) {
      // Lines that go out at once would follow the progress line on a
      // terminal that shows both.
      if (!held) progress->erase();
      writer.add_lines(lines, options.range);
    };
    const unsigned threads = files_jobs(options);
    if (builds_files_on_threads(options, inputs, threads)) {
      all_read = build_each_file_on_threads(host, inputs, errors, *progress, threads, shape_file, take_file) &&
                 all_read;
    } else {
      for (const std::string& file : inputs) {
        Dictionary own;
        if (!build_one(host, options, file, errors, *progress, own)) {
          all_read = false;
          continue;
        }
        std::string lines = shape_file(file, own);
        take_file(lines);
      }
    }
    progress->finish();
    const bool written = writer.finish();
    if (!held) {
      if (!destination->finish(written)) return EXIT_FAILED;
      return all_read ? EXIT_OK : EXIT_FAILED;
    }
    return deliver(host, options, errors, all_read, [&](OutputStream& out) { return kept.write_to(out); });
  }

  Corpus corpus(utf8);
  Dictionary dictionary;
  bool merged = false;  // with its ranges, by the threads or by --merge
  if (options.merge) {
    if (!merge_inputs(host, options, inputs, errors, progress.get(), &all_read, dictionary)) return EXIT_FAILED;
    merged = true;
  } else if (builds_files_on_threads(options, inputs, files_jobs(options))) {
    std::vector<std::string> read;
    all_read = build_files_on_threads(host, inputs, errors, *progress, files_jobs(options), dictionary, read) &&
               all_read;
    if (read.empty()) return EXIT_FAILED;
    inputs_read = std::move(read);
    merged = true;
  } else {
    std::vector<std::string> read;
    for (const std::string& file : inputs) {
      Dictionary own;
      if (!build_one(host, options, file, errors, *progress, own)) {
        all_read = false;
        continue;
      }
      read.push_back(file);
      // The first text's dictionary is the corpus's until a second comes.
      if (read.size() == 1) {
        dictionary = std::move(own);
        continue;
      }
      if (read.size() == 2) {
        if (dictionary.utf8 && dictionary.size > 0) corpus.become_utf8();
        corpus.add(dictionary);
        release_dictionary(dictionary);
      }
      if (own.utf8 && own.size > 0) corpus.become_utf8();
      corpus.add(own);
    }
    // Not one text to show a dictionary of.
    if (read.empty() && !inputs.empty()) return EXIT_FAILED;
    inputs_read = std::move(read);
  }
  progress->finish();
  if (merged) {
    // Merged with its ranges already.
  } else if (inputs_read.size() != 1) {
    dictionary = corpus.take();
  } else {
    if (utf8) convert_to_utf8(dictionary);
    count_as_one_text(dictionary);
  }
  const SortOrder last_order = shape(dictionary, options, stop_words);
  return deliver(host, options, errors, all_read, [&](OutputStream& out) {
    return write_merged(dictionary, options, inputs_read, last_order, out);
  });
}
