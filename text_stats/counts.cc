/*
 * Counts the words or sentences of the session's text and prints the result. Both commands go
 * through run_count, which opens the source and has count_all feed its blocks to a counter that
 * carries its state from block to block.
 */
#include "text_stats/counts.h"

#include "console/program_state.h"
#include "console/text_source.h"
#include "language/language.h"

namespace {
constexpr char TEXT_WORDS[] = N_("Dumite sa %d\n");
constexpr char TEXT_SENTENCES[] = N_("Izrecheniqta sa %d\n");

template <typename Counter>
std::uint64_t count_all(TextSource& source, Counter counter) {
  // This must come before the first block is read: the mark's bytes are not separators and would
  // count as a word.
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) counter.add(data, size);
  return counter.total();
}

void run_count(Session& session, const char* format, std::uint64_t (*count)(TextSource&)) {
  std::unique_ptr<TextSource> source = open_text_source(session, KEEP_PENDING_LINE);
  if (source == nullptr) return;
  const std::uint64_t result = count(*source);
  // After a read error the count covers only part of the text, so it is not printed.
  if (report_read_error(*source, session.console)) return;
  session.console.print_format(format, {result});
}
}  // namespace

// Every run is closed, by a boundary or by the end of the text, so counting
// where runs start counts them all.
void RunCounter::add(const unsigned char* data, std::size_t size) {
  // At the start nothing is inside, so a first byte outside the class opens a run. With "a" and "b
  // cd" as blocks, the first adds 1, b goes on with that run, and c adds 1: two words.
  bool after_boundary = !inside;
  runs += count_run_starts(boundaries, data, size, &after_boundary);
  inside = !after_boundary;
}

std::uint64_t count_words(TextSource& source) { return count_all(source, RunCounter(WORD_SEPARATORS)); }
std::uint64_t count_sentences(TextSource& source) { return count_all(source, SentenceCounter()); }

void run_word_count(Session& session) { run_count(session, TEXT_WORDS, count_words); }
void run_sentence_count(Session& session) { run_count(session, TEXT_SENTENCES, count_sentences); }
