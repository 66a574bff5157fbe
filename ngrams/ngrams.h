// N-grams: the dictionary of sequences of N consecutive words of one
// sentence. A sequence never crosses a sentence end nor the end of a text;
// its words are folded as the dictionary folds them and joined by one blank.
// The result is a Dictionary like the word list's, in the order of first
// occurrence, so that every dictionary option applies to it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"
#include "letters/reader_words.h"

inline constexpr unsigned FEWEST_NGRAM_WORDS = 2;
inline constexpr unsigned MOST_NGRAM_WORDS = 9;

/// Counts the sequences of `n` words of the words handed to it, one after
/// another, in the order of first occurrence. Throws std::bad_alloc when
/// memory runs out.
class NgramCounter {
 public:
  explicit NgramCounter(unsigned n);
  NgramCounter(const NgramCounter&) = delete;
  NgramCounter& operator=(const NgramCounter&) = delete;

  /// The next word of the sentence, folded.
  void add_word(const unsigned char* word, std::size_t length);
  /// A sentence or a text ends: no sequence goes on past it.
  void end_sentence() { held_ = 0; }
  /// Moves the sequences into `result`, whose earlier entries are released.
  void take(Dictionary& result, bool utf8);
  /// The distinct sequences so far.
  std::size_t size() {
    flush();
    return counts_.size();
  }

  // What the counter of a part of a text hands on to the count of the whole
  // (ngrams/ngram_shards.h), once settled.
  /// Adds the counts found since the last settling to their sequences'.
  void settle();
  /// Settles, and gives back the indexes, once no word is to come: what is
  /// left is the words and the sequences with their counts.
  void finish();
  unsigned words_in_sequence() const { return n_; }
  std::size_t sequences() const { return counts_.size(); }
  /// Sequence k's words, each a number, in the order of the text.
  const std::uint32_t* sequence(std::size_t k) const { return numbers_.data() + k * n_; }
  std::int64_t count_of(std::size_t k) const { return counts_[k]; }
  /// The distinct words, numbered from 0.
  std::size_t words() const { return words_.size(); }
  /// The hash of a word's bytes, the same in every counter.
  std::uint64_t word_hash(std::uint32_t number) const { return words_[number].hash; }
  std::string_view word(std::uint32_t number) const {
    const Word& known = words_[number];
    return {reinterpret_cast<const char*>(word_text_.data()) + known.at, known.length};
  }
  /// Sequence k written out, its words joined by one blank, in a block of
  /// malloc's; nullptr when memory runs out.
  char* spelled(std::size_t k) const;

 private:
  // The distinct words, each a number: their bytes one after another in
  // word_text_, and an open-addressed index of them.
  struct Word {
    std::uint64_t hash;
    std::size_t at;
    std::size_t length;
  };
  // A slot of an index holds what tells its entry from others, so that a
  // look-up seldom reads the entry: a word's first eight bytes and length,
  // a sequence's hash (or, of two words, both their numbers) and, in place
  // of a length, the times it was found since its count was last settled.
  struct Slot {
    std::uint64_t key;
    std::uint32_t length;
    std::uint32_t entry;  // its number + 1; 0: a free slot
  };
  std::uint32_t word_number(const unsigned char* word, std::size_t length, std::uint64_t hash);
  struct Key {
    std::uint64_t key;
    std::uint64_t hash;
  };
  Key key_of(const std::uint32_t* numbers) const;
  void count(const std::uint32_t* numbers, std::int64_t times, Key key);
  void flush();
  static void grow(std::vector<Slot>& slots, std::size_t& mask, const std::vector<std::uint64_t>& hashes);

  unsigned n_;
  std::vector<Word> words_;
  std::vector<std::uint64_t> word_hashes_;
  std::vector<unsigned char> word_text_;
  std::vector<Slot> word_slots_;
  std::size_t word_mask_ = 0;
  // The last words of the sentence being read, at most n.
  std::uint32_t window_[MOST_NGRAM_WORDS] = {};
  unsigned held_ = 0;
  // The distinct sequences in the order they came: sequence k is the words
  // numbered numbers_[k * n] to numbers_[k * n + n - 1]; and their index.
  std::vector<std::uint32_t> numbers_;
  std::vector<std::int64_t> counts_;
  std::vector<std::uint64_t> hashes_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  // The sequences read but not yet counted: their slots are fetched from
  // memory meanwhile, as a large index is far from the processor.
  static constexpr unsigned PENDING = 32;
  std::uint32_t pending_numbers_[(PENDING + 1) * MOST_NGRAM_WORDS] = {};
  Key pending_keys_[PENDING] = {};
  unsigned pending_ = 0;
};

/// An empty dictionary of n-grams with room for `size` entries. Throws
/// std::bad_alloc when memory runs out.
Dictionary room_for_ngrams(std::size_t size, bool utf8);

/// One text of a corpus in memory, as read: a sequence never crosses its end.
struct NgramText {
  const unsigned char* data;
  std::size_t size;
  /// The byte-order marks left out before it, each a vote for UTF-8.
  std::uint64_t marks = 0;
};

/// The n-grams of the texts by the dictionary's own word rule: a word is a
/// run of bytes between separators, a sentence ends at . ! ? or :, and the
/// texts' encoding is decided from all of them and their byte-order marks
/// as the dictionary decides it.
/// Long texts are cut at sentence ends into parts that `jobs` threads count,
/// gathered by shards of their sequences' hashes (ngrams/ngram_shards.h), so
/// the result is that of one thread.
/// Throws std::bad_alloc when memory runs out.
void build_ngrams(const std::vector<NgramText>& texts, unsigned n, unsigned jobs, Dictionary& result);

/// The bytes a part holds at least before it is cut; tests make it small.
extern std::size_t ngram_part_size;

/// The n-grams of one text by the reader's word rule (letters/reader_words.h)
/// into `counter`, after those it holds; the text's end ends a sequence.
void count_reader_ngrams(const unsigned char* text, std::size_t size, LetterRule rule, NgramCounter& counter);

/// The same, of a whole text, into `result` (in the text's encoding): cut
/// into parts of at least ngram_part_size bytes at sentence ends that a
/// blank follows, counted on `jobs` threads and gathered by shards, so the
/// result is that of one thread. Throws std::bad_alloc when memory runs out.
void build_reader_ngrams(const unsigned char* text, std::size_t size, LetterRule rule, unsigned n, unsigned jobs,
                         Dictionary& result);
