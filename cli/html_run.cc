#include "cli/html_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/reader_analyses.h"
#include "corpus/corpus.h"
#include "formats/html_report.h"
#include "io/text_block.h"
#include "letters/char_frequencies.h"
#include "ngrams/ngrams.h"
#include "report/figures.h"
#include "summary/summary.h"

namespace {

// The word list's length when --top is not given, how many words the
// dispersion plot follows, and how many bigrams the page lists.
constexpr std::size_t LISTED_WORDS = 1000;
constexpr std::size_t DISPERSED_WORDS = 10;
constexpr std::size_t LISTED_BIGRAMS = 100;

// Reads the files in turn on this thread and hands each text to `jobs`
// threads, on which `work(index, text)` makes its Result; `take(index, result)` has
// the results on this thread, in the files' order. At most a few texts per
// thread wait in memory. False, said so, when a file cannot be read: the
// files after it are not read. Standard input comes only once: its texts are
// kept in `kept`, where a later reading of the same files finds them.
using KeptTexts = std::vector<std::shared_ptr<const TextBlock>>;
template <typename Result, typename Work, typename Take>
bool each_file(Host& host, const std::vector<std::string>& files, Errors& errors, unsigned jobs, KeptTexts& kept,
               Work work, Take take) {
  kept.resize(files.size());
  const auto read = [&](std::size_t i) -> std::shared_ptr<const TextBlock> {
    if (kept[i] != nullptr) return kept[i];
    auto text = std::make_shared<TextBlock>();
    if (!read_text(host, files[i], errors, text.get())) return nullptr;
    if (is_standard_input(files[i])) kept[i] = text;
    return text;
  };
  if (jobs <= 1 || files.size() < 2) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::shared_ptr<const TextBlock> text = read(i);
      if (text == nullptr) return false;
      take(i, work(i, *text));
    }
    return true;
  }
  struct Slot {
    std::shared_ptr<const TextBlock> text;
    std::optional<Result> result;
    bool done = false;
  };
  std::vector<Slot> slots(files.size());
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t handed = 0, started = 0, taken = 0;
  bool no_more = false;
  std::exception_ptr failure;
  const auto worker = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return no_more || started < handed; });
      if (started == handed) return;
      const std::size_t index = started++;
      Slot& slot = slots[index];
      lock.unlock();
      std::optional<Result> result;
      std::exception_ptr error;
      try {
        result.emplace(work(index, *slot.text));
      } catch (...) {
        error = std::current_exception();
      }
      slot.text.reset();
      lock.lock();
      slot.result = std::move(result);
      slot.done = true;
      if (error && !failure) failure = error;
      changed.notify_all();
    }
  };
  // The threads end, once the texts handed to them are done, however this
  // one leaves.
  struct Threads {
    std::vector<std::thread> running;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& no_more;
    ~Threads() {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        no_more = true;
      }
      changed.notify_all();
      for (std::thread& thread : running) thread.join();
    }
  } threads{{}, mutex, changed, no_more};
  for (unsigned i = 0; i < jobs; ++i) threads.running.emplace_back(worker);

  const std::size_t in_flight = 2 * static_cast<std::size_t>(jobs);
  // Takes the results done, in order, and waits for them while more than
  // `most` texts are out, or all of them with `most` 0.
  const auto take_results = [&](std::size_t most) {
    std::unique_lock<std::mutex> lock(mutex);
    while (taken < handed && (slots[taken].done || handed - taken > most || most == 0)) {
      changed.wait(lock, [&] { return slots[taken].done; });
      if (failure) std::rethrow_exception(failure);
      Result result = std::move(*slots[taken].result);
      slots[taken].result.reset();
      const std::size_t index = taken++;
      lock.unlock();
      take(index, std::move(result));
      lock.lock();
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::shared_ptr<const TextBlock> text = read(i);
    if (text == nullptr) return false;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      slots[i].text = std::move(text);
      ++handed;
    }
    changed.notify_all();
    take_results(in_flight);
  }
  take_results(0);
  return true;
}

// Merges the files' bigrams into the corpus's on a thread of its own, in the
// files' order, beside the merging of the words on the program's own: the
// two merges are what the threads of the texts wait for. At most a few
// files' bigrams wait for it.
class BigramMerger {
 public:
  explicit BigramMerger(bool threaded) {
    if (threaded) thread_ = std::thread([this] { run(); });
  }
  BigramMerger(const BigramMerger&) = delete;
  BigramMerger& operator=(const BigramMerger&) = delete;
  ~BigramMerger() { stop(); }

  void add(Dictionary bigrams) {
    if (!thread_.joinable()) {
      merged_.add(bigrams);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.size() < MOST_WAITING || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    waiting_.push_back(std::move(bigrams));
    changed_.notify_all();
  }
  Dictionary take() {
    stop();
    if (failure_) std::rethrow_exception(failure_);
    return merged_.take();
  }

 private:
  static constexpr std::size_t MOST_WAITING = 8;
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return !waiting_.empty() || no_more_; });
      if (waiting_.empty()) return;
      Dictionary next = std::move(waiting_.front());
      waiting_.pop_front();
      changed_.notify_all();
      lock.unlock();
      try {
        merged_.add(next);
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        waiting_.clear();
        changed_.notify_all();
        return;
      }
      release_dictionary(next);
      lock.lock();
    }
  }
  void stop() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      no_more_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  Corpus merged_{true};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Dictionary> waiting_;
  bool no_more_ = false;
  std::exception_ptr failure_;
};

// The first `most` entries of at least `least` occurrences, most frequent
// first and those of one count in the order they first came, as -d sorts
// them; only they are put in order.
std::vector<std::size_t> most_frequent(const Dictionary& dictionary, std::size_t most, std::int64_t least = 0) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    if (dictionary.counts[i] >= least) order.push_back(i);
  }
  const auto before = [&](std::size_t a, std::size_t b) {
    return dictionary.counts[a] != dictionary.counts[b] ? dictionary.counts[a] > dictionary.counts[b] : a < b;
  };
  const std::size_t kept = std::min(most, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(), before);
  order.resize(kept);
  return order;
}

// A text's figures, and the pairs of words of its sentences, as --ngrams=2
// counts them by the same rule: a pair never runs across a sentence's end.
struct FileFigures {
  TextFigures figures;
  TextSummary summary;
  Dictionary bigrams;
};

class PairCounter : public WordListener {
 public:
  void word(const unsigned char* folded, std::size_t length, bool starts_sentence) override {
    if (starts_sentence) pairs_.end_sentence();
    pairs_.add_word(folded, length);
  }
  void take(Dictionary& result, bool utf8) { pairs_.take(result, utf8); }

 private:
  NgramCounter pairs_{2};
};

// Is told the words and counts nothing.
class NoListener : public WordListener {
 public:
  void word(const unsigned char*, std::size_t, bool) override {}
};

// A text's figures and pairs. A text alone has the threads to itself: its
// words and letters are read on one, its sentences on another, and its
// pairs, cut into parts, on all of them.
void read_figures(const TextBlock& text, LetterRule rule, unsigned jobs, FileFigures* read) {
  if (jobs <= 1) {
    PairCounter pairs;
    read_words_and_letters(text.data(), text.size(), rule, text.marks(), &read->figures);
    read_sentences(text.data(), text.size(), rule, pairs, &read->figures);
    pairs.take(read->bigrams, rule.encoding == LETTERS_UTF8);
    return;
  }
  std::exception_ptr failures[2];
  NoListener none;
  std::thread sentences([&] {
    try {
      read_sentences(text.data(), text.size(), rule, none, &read->figures);
    } catch (...) {
      failures[0] = std::current_exception();
    }
  });
  std::thread pairs;
  try {
    pairs = std::thread([&] {
      try {
        build_reader_ngrams(text.data(), text.size(), rule, 2, jobs, read->bigrams);
      } catch (...) {
        failures[1] = std::current_exception();
      }
    });
    read_words_and_letters(text.data(), text.size(), rule, text.marks(), &read->figures);
  } catch (...) {
    sentences.join();
    if (pairs.joinable()) pairs.join();
    throw;
  }
  sentences.join();
  pairs.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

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
  const unsigned jobs = jobs_of(options);
  HtmlReport report;
  // The page is in UTF-8: a Windows-1251 text's words are converted as the
  // dictionary's exports convert them.
  const bool one_text = options.files.size() == 1;
  Corpus words(true);
  BigramMerger bigrams(jobs > 1 && !one_text);
  Dictionary alone, alone_bigrams;
  std::vector<LetterRule> rules;
  std::uint64_t start = 0;
  KeptTexts kept;
  const bool figures_read = each_file<FileFigures>(
      host, options.files, errors, jobs, kept,
      [&](std::size_t, const TextBlock& text) {
        FileFigures read;
        const LetterRule rule = rule_of_text(text.data(), text.size(), text.marks(), options.digits);
        read_figures(text, rule, one_text ? jobs : 1, &read);
        // What the merges need done is done here, beside the other texts.
        read.summary = summarize(read.figures.words, read.figures.sentences);
        convert_to_utf8(read.figures.words);
        convert_to_utf8(read.bigrams);
        return read;
      },
      [&](std::size_t index, FileFigures read) {
        const TextFigures& figures = read.figures;
        report.files.push_back({options.files[index], read.summary, start});
        start += report.files.back().summary.words;
        rules.push_back({figures.encoding, options.digits});
        if (one_text) {
          // Its dictionaries are the corpus's.
          alone = std::move(read.figures.words);
          alone_bigrams = std::move(read.bigrams);
        } else {
          words.add(figures.words);
          bigrams.add(std::move(read.bigrams));
        }
        add_letters(report.letters, figures.letters);
        std::vector<std::uint64_t>& lengths = report.sentence_lengths;
        if (lengths.size() < figures.sentence_lengths.size()) lengths.resize(figures.sentence_lengths.size(), 0);
        for (std::size_t n = 0; n < figures.sentence_lengths.size(); ++n) lengths[n] += figures.sentence_lengths[n];
      });
  if (!figures_read) return EXIT_FAILED;

  Dictionary all = one_text ? std::move(alone) : words.take();
  if (one_text) count_as_one_text(all);
  TextSummary& total = report.total;
  for (const ReportFile& file : report.files) {
    total.words += file.summary.words;
    total.sentences += file.summary.sentences;
    total.characters += file.summary.characters;
  }
  total.types = all.size;
  total.hapax = static_cast<std::uint64_t>(std::count(all.counts, all.counts + all.size, 1));
  report.counts.assign(all.counts, all.counts + all.size);
  std::sort(report.counts.begin(), report.counts.end(), std::greater<>());
  report.zipf = zipf_line(report.counts);
  std::stable_sort(report.letters.begin(), report.letters.end(),
                   [](const CharCount& a, const CharCount& b) { return a.count > b.count; });

  // The second reading: where the most frequent words occur.
  std::vector<std::string> sought;
  if (!one_text) {
    for (std::size_t i : most_frequent(all, DISPERSED_WORDS)) sought.emplace_back(all.words[i]);
  }
  if (!sought.empty()) {
    for (const std::string& word : sought) report.dispersion.push_back({word, std::vector<std::uint32_t>(DISPERSION_BINS, 0), {}});
    const bool dispersed = each_file<TextDispersion>(
        host, options.files, errors, jobs, kept,
        [&](std::size_t index, const TextBlock& text) {
          return disperse(text.data(), text.size(), rules[index], sought, report.files[index].first_word, total.words);
        },
        [&](std::size_t, TextDispersion found) {
          for (std::size_t i = 0; i < sought.size(); ++i) {
            DispersionRow& row = report.dispersion[i];
            for (std::size_t b = 0; b < found.bins[i].size(); ++b) row.bins[b] += found.bins[i][b];
            row.per_file.push_back(found.occurrences[i]);
          }
        });
    if (!dispersed) return EXIT_FAILED;
  }

  const std::uint64_t top = options.top == UINT64_MAX ? LISTED_WORDS : options.top;
  for (std::size_t i : most_frequent(all, top > all.size ? all.size : static_cast<std::size_t>(top), options.min_count)) {
    report.words.push_back({all.words[i], all.counts[i], static_cast<std::uint64_t>(all.ranges[i])});
  }
  const Dictionary pairs = one_text ? std::move(alone_bigrams) : bigrams.take();
  for (std::size_t i : most_frequent(pairs, LISTED_BIGRAMS)) report.bigrams.push_back({pairs.words[i], pairs.counts[i], 0});
  return write_result(host, options, errors, [&](OutputStream& out) { return write_html_report(report, out); });
}
