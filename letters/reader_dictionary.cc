#include "letters/reader_dictionary.h"

#include "dictionary/word_counter.h"

namespace {

// Words are taken in batches: all of a batch hashed, and their slots of the
// index asked for, before they are looked up one by one, so that the
// look-ups find their slots in the cache rather than each waiting for
// memory in turn. The hashes are made once the batch is whole, when the
// folded bytes have long been stored.
class Batch {
 public:
  Batch(WordCounter& counter, ReaderWords& words) : counter_(counter), words_(words) {
    words.keep_folded_words();
  }

  bool add(const ReaderWord& word) {
    Word& w = words_of_batch_[count_++];
    w.start = word.folded_offset;
    w.length = word.folded_length;
    return count_ < WORDS || flush();
  }

  bool flush() {
    const unsigned char* folded = words_.folded_words();
    for (std::size_t i = 0; i < count_; ++i) {
      Word& w = words_of_batch_[i];
      w.hash = counter_.hash_of(folded + w.start, w.length);
      counter_.prefetch(w.hash);
    }
    for (std::size_t i = 0; i < count_; ++i) {
      const Word& w = words_of_batch_[i];
      if (!counter_.add(folded + w.start, w.length, w.hash)) return false;
    }
    count_ = 0;
    words_.forget_folded_words();
    return true;
  }

 private:
  static constexpr std::size_t WORDS = 32;
  // The start and the length apart: read as one 16-byte copy, they would
  // wait for the two stores that the word's reading made of them.
  struct Word {
    std::size_t start;
    std::uint32_t hash;
    std::size_t length;
  };
  WordCounter& counter_;
  ReaderWords& words_;
  Word words_of_batch_[WORDS];
  std::size_t count_ = 0;
};

}  // namespace

bool count_reader_words_into(const unsigned char* text, std::size_t size, LetterRule rule, WordCounter& counter) {
  ReaderWords words(text, size, rule);
  Batch batch(counter, words);
  ReaderWord word;
  while (words.next(&word)) {
    if (!batch.add(word)) return false;
  }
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
