/*
 * Walks a text's words, gathers their folded forms in batches and counts each batch into a
 * WordCounter, whose dictionary is finished only once the last batch is in.
 */
#include "letters/reader_dictionary.h"

#include "dictionary/word_counter.h"
#include "letters/word_batch.h"

namespace {

// The reader's words in batches, hashed once a batch is whole, when the
// folded bytes have long been stored.
class Batch {
 public:
  Batch(WordCounter& counter, ReaderWords& words) : batch_(counter), words_(words) { words.keep_folded_words(); }

  // Takes the word by its offset, since the folded bytes move when their buffer grows; true from
  // take() calls for a flush.
  bool add(const ReaderWord& word) { return !batch_.take(word.folded_offset, word.folded_length) || flush(); }

  bool flush() {
    if (!batch_.count(words_.folded_words())) return false;
    // Only after the count, which is handed these bytes.
    words_.forget_folded_words();
    return true;
  }

 private:
  WordBatch batch_;
  ReaderWords& words_;
};

}  // namespace

bool count_reader_words_into(const unsigned char* text, std::size_t size, LetterRule rule, WordCounter& counter) {
  ReaderWords words(text, size, rule);
  Batch batch(counter, words);
  ReaderWord word;
  while (words.next(&word)) {
    if (!batch.add(word)) return false;
  }
  // The last words may not have filled a batch and would otherwise go uncounted.
  return batch.flush();
}

BuildStatus build_reader_dictionary(const unsigned char* text, std::size_t size, LetterRule rule,
                                    Dictionary& result) {
  WordCounter counter(result);
  if (!counter.start()) return counter.status();
  if (!count_reader_words_into(text, size, rule, counter)) return counter.status();
  counter.finish(rule.encoding == LETTERS_UTF8);
  return BUILD_DONE;
}
