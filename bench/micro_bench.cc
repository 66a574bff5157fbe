// Microbenchmarks of the inner loops, on a generated book-like text held in
// memory: text-mode decoding, the two counters, the byte histogram, the
// dictionary build and the four sorts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "io/text_reader.h"
#include "io/text_source.h"
#include "dictionary/dictionary.h"
#include "dictionary/sort.h"
#include "text_stats/char_report.h"
#include "text_stats/class_masks.h"
#include "text_stats/counts.h"

namespace {

// A text of about `bytes` bytes: words from a vocabulary of `distinct` words
// with a Zipf-like law, some capitalised, with punctuation and CR LF line ends.
std::string make_text(std::size_t bytes, std::size_t distinct) {
  // The seed is a constant, so each run times the same text and results can be compared.
  std::uint64_t state = 20261215;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat after short cycles, so only the top 31 bits are
    // handed out.
    return state >> 33;
  };
  std::vector<std::string> vocabulary(distinct);
  for (std::size_t r = 0; r < distinct; ++r) {
    std::size_t n = r;
    // Spells the rank in base 25, lowest digit first, with the letters a to y; the z that follows
    // closes the number, so no two ranks give the same word whatever letters come after. Rank 30
    // gives 'f' (5), then 'b' (1), so it starts "fbz".
    do {
      vocabulary[r] += static_cast<char>('a' + n % 25);
      n /= 25;
    } while (n != 0);
    vocabulary[r] += 'z';
    for (std::size_t extra = next() % 6; extra > 0; --extra) vocabulary[r] += static_cast<char>('a' + next() % 26);
  }
  static const char* const SEPARATORS[] = {" ", " ", " ", " ", ", ", ". ", "; ", "\r\n", ": "};
  std::string text;
  // The last word starts below `bytes` and may run past it; the 64 spare bytes hold that overrun
  // without a reallocation.
  text.reserve(bytes + 64);
  while (text.size() < bytes) {
    // Rank about distinct^u for u uniform: roughly 1/r.
    double u = static_cast<double>(next() % 1000000) / 1000000.0;
    // With 20000 words, u = 0 gives 1 and so rank 0, and u = 0.5 gives 141.4 and so rank 140: half
    // of the draws fall on the first 141 or so words.
    auto rank = static_cast<std::size_t>(std::pow(static_cast<double>(distinct), u)) - 1;
    std::string word = vocabulary[std::min(rank, distinct - 1)];
    // The first letter is a base 25 digit, so it is a lower-case letter and the subtraction is
    // valid. About one word in eight is capitalised.
    if (next() % 8 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    text += word;
    text += SEPARATORS[next() % (sizeof SEPARATORS / sizeof SEPARATORS[0])];
  }
  return text;
}

// Built on the first call and kept for the whole run: 8 MiB from 20000 words. Benchmarks call it
// before their loop so that the making is not timed.
const std::string& book_text() {
  static const std::string text = make_text(8 << 20, 20000);
  return text;
}

// The text as a stream that hands it out in blocks, as a file does.
class MemoryInput : public InputStream {
 public:
  // Only a reference is kept, so the text must outlive the stream; the texts used here are
  // function statics.
  explicit MemoryInput(const std::string& text) : text_(text) {}
  long read(unsigned char* buffer, std::size_t capacity) override {
    // Once everything has been handed out the difference is 0, so the call copies nothing and
    // returns 0.
    std::size_t n = std::min(capacity, text_.size() - pos_);
    std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

const std::string NO_TEXT;

class NullOutput : public OutputStream {
 public:
  bool write(const char*, std::size_t) override { return true; }
};

// The decoded text, as the counters see it.
const std::string& decoded_text() {
  // Decoded once, on the first call, so that the counters' benchmarks run on text that has been
  // through TextReader without paying for the decoding in their loops.
  static const std::string text = [] {
    MemoryInput input(book_text());
    TextReader reader(input, TEXT_FILE);
    std::string out;
    const unsigned char* data;
    std::size_t size;
    while (reader.next_block(&data, &size)) out.append(reinterpret_cast<const char*>(data), size);
    return out;
  }();
  return text;
}

// Takes the benchmark's argument, 1 or 0. The label reads the setting back instead of repeating
// the request, so it names the loops really in use. The setting outlasts the benchmark, which is
// why the callers turn it on again at the end.
void set_vector_loops(benchmark::State& state) {
  enable_vector_loops(state.range(0) != 0);
  state.SetLabel(vector_loops_enabled() ? "vector" : "table");
}

void BM_TextModeDecoding(benchmark::State& state) {
  book_text();
  for (auto _ : state) {
    // A stream can be read through only once, so each iteration needs a new one, and a new reader
    // with it.
    MemoryInput input(book_text());
    TextReader reader(input, TEXT_FILE);
    const unsigned char* data;
    std::size_t size;
    std::size_t total = 0;
    while (reader.next_block(&data, &size)) total += size;
    benchmark::DoNotOptimize(total);
  }
  // Bytes are counted as they are before decoding.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book_text().size()));
}
BENCHMARK(BM_TextModeDecoding);

// Shared by both counters, which differ only in the table of boundary bytes. The text goes in by
// blocks of the reader's default size, so the cost of each add() call is part of the figure, as
// when a file is read.
void count_runs_of(benchmark::State& state, const ByteTable& boundaries) {
  set_vector_loops(state);
  const std::string& text = decoded_text();  // made before the timing starts
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  for (auto _ : state) {
    // A new counter each time, so that no total or state is carried from one iteration to the
    // next.
    RunCounter counter(boundaries);
    for (std::size_t at = 0; at < text.size(); at += TextReader::DEFAULT_BLOCK_SIZE) {
      counter.add(data + at, std::min(TextReader::DEFAULT_BLOCK_SIZE, text.size() - at));
    }
    benchmark::DoNotOptimize(counter.total());
  }
  // Benchmarks that do not choose their loops run later in the same process and must find the
  // vector loops on.
  enable_vector_loops(true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_WordCounter(benchmark::State& state) { count_runs_of(state, WORD_SEPARATORS); }
BENCHMARK(BM_WordCounter)->Arg(1)->Arg(0);

void BM_SentenceCounter(benchmark::State& state) { count_runs_of(state, SENTENCE_ENDS); }
BENCHMARK(BM_SentenceCounter)->Arg(1)->Arg(0);

void BM_ByteHistogram(benchmark::State& state) {
  decoded_text();
  for (auto _ : state) {
    TextSource source(std::make_unique<MemoryInput>(decoded_text()));
    benchmark::DoNotOptimize(count_bytes(source));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded_text().size()));
}
BENCHMARK(BM_ByteHistogram);

// The number of items for the dictionary build's rate, counted once over the whole book.
std::size_t words_in_book() {
  static const std::size_t words = [] {
    TextSource source(std::make_unique<MemoryInput>(book_text()));
    return static_cast<std::size_t>(count_words(source));
  }();
  return words;
}

void build(Dictionary& dictionary) {
  TextSource source(std::make_unique<MemoryInput>(book_text()));
  build_dictionary(source, dictionary);
}

void BM_DictionaryBuild(benchmark::State& state) {
  set_vector_loops(state);
  // The value is not needed yet; the call makes the book before the timing starts.
  words_in_book();
  for (auto _ : state) {
    // Made and destroyed inside the loop, so the release of its memory is timed with the build.
    Dictionary dictionary;
    build(dictionary);
    benchmark::DoNotOptimize(dictionary.size);
  }
  enable_vector_loops(true);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words_in_book()));
}
BENCHMARK(BM_DictionaryBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Each iteration sorts the dictionary in its order of first occurrence.
void sort_with(benchmark::State& state, SortOrder order) {
  Dictionary dictionary;
  build(dictionary);
  // Copies the pointers and the counts, not the letters: the strings stay with the dictionary,
  // which must live as long as these copies are used.
  std::vector<char*> words(dictionary.words, dictionary.words + dictionary.size);
  std::vector<std::int64_t> counts(dictionary.counts, dictionary.counts + dictionary.size);
  for (auto _ : state) {
    // Without putting the first order back, every iteration after the first would sort words
    // already in order. The copying is kept out of the measured time.
    state.PauseTiming();
    std::copy(words.begin(), words.end(), dictionary.words);
    std::copy(counts.begin(), counts.end(), dictionary.counts);
    state.ResumeTiming();
    sort_dictionary(dictionary, order);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * dictionary.size));
}

void BM_SortAlphabeticalAscending(benchmark::State& state) { sort_with(state, ALPHA_ASCENDING); }
void BM_SortAlphabeticalDescending(benchmark::State& state) { sort_with(state, ALPHA_DESCENDING); }
void BM_SortByCountAscending(benchmark::State& state) { sort_with(state, COUNT_ASCENDING); }
void BM_SortByCountDescending(benchmark::State& state) { sort_with(state, COUNT_DESCENDING); }
BENCHMARK(BM_SortAlphabeticalAscending);
BENCHMARK(BM_SortAlphabeticalDescending);
BENCHMARK(BM_SortByCountAscending);
BENCHMARK(BM_SortByCountDescending);

}  // namespace

BENCHMARK_MAIN();
