#include "text_stats/counts.h"

#include "io/text_source.h"

namespace {

template <typename Counter>
auto count_all(TextSource& source, Counter counter) {
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) counter.add(data, size);
  return counter.total();
}

struct BothCounter {
  RunCounter words{WORD_SEPARATORS};
  SentenceCounter sentences;

  void add(const unsigned char* data, std::size_t size) {
    words.add(data, size);
    sentences.add(data, size);
  }
  TextCounts total() const { return {words.total(), sentences.total()}; }
};

}  // namespace

// Every run is closed, by a boundary or by the end of the text, so counting
// where runs start counts them all.
void RunCounter::add(const unsigned char* data, std::size_t size) {
  bool after_boundary = !inside;
  runs += count_run_starts(boundaries, data, size, &after_boundary);
  inside = !after_boundary;
}

std::uint64_t count_words(TextSource& source) { return count_all(source, RunCounter(WORD_SEPARATORS)); }
std::uint64_t count_sentences(TextSource& source) { return count_all(source, SentenceCounter()); }
TextCounts count_words_and_sentences(TextSource& source) { return count_all(source, BothCounter()); }
