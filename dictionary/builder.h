// The dictionary's builder: reads a text once, in the blocks it comes in, and
// collects its distinct words with their counts. Used inside the dictionary
// module only; the rest of the program calls build_dictionary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dictionary/dictionary.h"
#include "dictionary/entry_table.h"
#include "dictionary/folding.h"
#include "dictionary/utf8.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

/// The end of every build, once its entries are all in `table` as they came
/// (A-Z folded): decides the encoding from the votes and the byte-order
/// marks left out, and folds and merges the entries as the text turned out.
/// BUILD_DONE, or the step that found no memory. `folded`: the entries have
/// their final form already, and are only merged.
BuildStatus settle_build(EntryTable& table, const Utf8Counts& votes, std::uint64_t marks, bool* utf8,
                         bool folded = false);

class Builder {
 public:
  Builder(Dictionary& result, AllocationBudget* budget)
      : table_(result, budget), separators_(WORD_SEPARATORS) {}
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() {
    std::free(word_);
    std::free(mask_room_);
  }

  /// Takes the first memory, and keys the word hash with `hash_seed`.
  bool start(std::uint64_t hash_seed);
  /// After a build that finished: empties the dictionary for another text,
  /// giving back its words (to the pool, where one is kept) but keeping its
  /// arrays and the index's slots at the size they grew to, so that the
  /// next text of a similar size takes no memory afresh and grows nothing
  /// again.
  void start_again();
  /// Takes new words' blocks from `pool` first, and gives them back to it.
  void keep_words_in(WordPool* pool) { table_.pool = pool; }
  bool add_text(const unsigned char* data, std::size_t size);
  /// A byte-order mark was left out before the text: a well-formed
  /// sequence, which counts for UTF-8.
  void count_mark() { ++marks_; }
  /// One text of several has ended: its last word ends with it.
  bool end_text();
  bool finish();
  /// Reads `source` to its end as one text of several: BUILD_DONE, or how
  /// it failed (BUILD_READ_ERROR with the dictionary given back).
  BuildStatus read_text(TextSource& source);
  /// After finish: true when the text was UTF-8 and its words are folded so.
  bool is_utf8() const { return utf8_; }
  /// Why the build failed, once a step has returned false.
  BuildStatus status() const { return status_; }
  /// The UTF-8 sequences of the words read so far: the text's votes.
  const Utf8Counts& votes() const { return sequences_; }
  /// After end_text, where the entries are taken elsewhere to be settled:
  /// gives back the index, which no word is looked up in any more.
  void release_index() { table_.index.release(); }
  /// The slots of the index looked at so far.
  std::uint64_t probes() const { return table_.index.probes; }

 private:
  // The text is taken in pieces whose separator masks and folded bytes fit
  // in the builder.
  static constexpr std::size_t PIECE = 4096;
  // The words lying whole in a piece, found before they are looked up.
  struct WholeWord {
    std::uint32_t start;   // in folded_
    std::uint32_t bytes;   // all its bytes
    std::uint32_t length;  // the bytes up to a zero byte in it
    std::uint32_t hash;
  };

  bool fail(BuildStatus status) {
    status_ = status;
    release_dictionary(table_.dictionary);
    return false;
  }
  bool count_word(const unsigned char* key, std::size_t length, std::uint32_t hash) {
    const BuildStatus counted = table_.count(key, length, hash);
    return counted == BUILD_DONE || fail(counted);
  }
  bool add_piece(const unsigned char* text, std::size_t size);
  std::size_t find_whole_words(const std::uint64_t* masks, std::size_t from, std::size_t size, bool zero_free);
  bool count_whole_words();
  bool append(const unsigned char* bytes, std::size_t count);
  bool grow_buffer();
  bool end_word();

  EntryTable table_;
  ByteClass separators_;
  BuildStatus status_ = BUILD_DONE;
  // The well-formed sequences and ill-formed bytes of the words read so far
  // (separators are ASCII, so no sequence reaches past a word), and the
  // decision once the text has ended.
  Utf8Counts sequences_;
  std::uint64_t marks_ = 0;
  bool utf8_ = false;
  // The word being read, as it came with A-Z folded: room for
  // word_capacity_ + 1 bytes, and eight more, so that it is read eight
  // bytes at a time like any other.
  static constexpr std::size_t WORD_SLACK = 8;
  unsigned char* word_ = nullptr;
  std::size_t word_capacity_ = 0;
  std::size_t word_block_ = 0;     // the bytes of the block behind word_, at least word_capacity_ + 1 + WORD_SLACK
  std::size_t length_ = 0;
  bool zero_in_word_ = false;
  bool high_in_word_ = false;      // a byte from 0x80 up
  std::size_t whole_count_ = 0;    // the words whole in the piece
  unsigned char folded_[PIECE + 16] = {};
  // The separator masks of a piece lie half a page away from the text they
  // are made from, as addresses go modulo a page: the processor takes a
  // store for a load from the same place when their addresses agree in
  // their last twelve bits, and waits for it.
  static constexpr std::size_t PAGE = 4096;
  std::uint64_t* masks_for(const unsigned char* text);
  unsigned char* mask_room_ = nullptr;  // a page, and room for the masks past it
  WholeWord whole_[PIECE / 2 + 1];
};
