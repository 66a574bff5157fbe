// Command 5's work: reading a text once and collecting its distinct words.
#include "dictionary/builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "io/text_source.h"
#include "dictionary/parallel_build.h"
#include "dictionary/word_hash.h"
#include "dictionary/word_pool.h"
#include "host/host.h"

bool Builder::start(std::uint64_t hash_seed) {
  const BuildStatus started = table_.start(hash_seed);
  if (started != BUILD_DONE) return fail(started);
  mask_room_ = static_cast<unsigned char*>(std::calloc(PAGE + PIECE / 8, 1));
  if (mask_room_ == nullptr) return fail(BUILD_NO_MEMORY_DICTIONARY);
  word_ = static_cast<unsigned char*>(allocate(table_.budget, Dictionary::GROWTH_STEP + 1 + WORD_SLACK));
  if (word_ == nullptr) return fail(BUILD_NO_MEMORY_BUFFER);
  word_capacity_ = Dictionary::GROWTH_STEP;
  word_block_ = Dictionary::GROWTH_STEP + 1 + WORD_SLACK;
  const BuildStatus counts = table_.start_counts();
  return counts == BUILD_DONE || fail(counts);
}

void Builder::start_again() {
  Dictionary& d = table_.dictionary;
  for (std::size_t i = 0; i < d.size; ++i) {
    if (table_.pool != nullptr) {
      table_.pool->give(d.words[i], stored_size_of(std::strlen(d.words[i])));
    } else {
      std::free(d.words[i]);
    }
    d.words[i] = nullptr;
    d.counts[i] = 0;
  }
  d.size = 0;
  d.utf8 = false;
  WordIndex& index = table_.index;
  std::memset(index.slots, 0, (index.mask + 1) * sizeof(WordIndex::Slot));
  status_ = BUILD_DONE;
  sequences_ = Utf8Counts{};
  marks_ = 0;
  utf8_ = false;
  length_ = 0;
  zero_in_word_ = false;
  high_in_word_ = false;
  whole_count_ = 0;
}

// The text comes in blocks, and a word may go on from one block into the next.
bool Builder::add_text(const unsigned char* text, std::size_t size) {
  const unsigned char* const end = text + size;
  for (const unsigned char* piece = text; piece < end; piece += PIECE) {
    std::size_t piece_size = std::min(PIECE, static_cast<std::size_t>(end - piece));
    if (!add_piece(piece, piece_size)) return false;
  }
  return true;
}

// The last word ends with the text. Only now is it known whether the text
// was UTF-8, and the entries take their final form; a text of ASCII alone
// has them already. Merged entries leave the arrays no larger than they
// would have grown for the entries that remain.
bool Builder::finish() {
  if (length_ > 0 && !end_word()) return false;
  const BuildStatus settled = settle_build(table_, sequences_, marks_, &utf8_);
  return settled == BUILD_DONE || fail(settled);
}

BuildStatus settle_build(EntryTable& table, const Utf8Counts& votes, std::uint64_t marks, bool* utf8,
                         bool folded) {
  *utf8 = decides_utf8(votes, marks);
  if (votes.well_formed + votes.ill_formed == 0) return BUILD_DONE;
  if (!settle_entries(table.dictionary, table.index, *utf8, folded)) return BUILD_NO_MEMORY_WORDS_GROWTH;
  table.trim();
  return BUILD_DONE;
}

// Stores the bytes with A-Z folded; the buffer grows by 100 characters at a
// time.
bool Builder::append(const unsigned char* bytes, std::size_t count) {
  std::uint16_t seen = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (length_ == word_capacity_ && !grow_buffer()) return false;
    std::uint16_t code = WORD_BYTES_LATIN[bytes[i]];
    word_[length_++] = static_cast<unsigned char>(code);
    seen |= code;
  }
  zero_in_word_ |= (seen & ZERO_BYTE) != 0;
  high_in_word_ |= (seen & 0x80) != 0;
  return true;
}

// The buffer's capacity grows by 100 characters at a time, and the block
// behind it at least doubles when it must grow: where realloc cannot extend a
// block in place (on Windows, under the sanitizers) a word of megabytes would
// otherwise be copied anew every 100 bytes.
bool Builder::grow_buffer() {
  const std::size_t capacity = word_capacity_ + Dictionary::GROWTH_STEP;
  if (capacity + 1 + WORD_SLACK > word_block_) {
    const std::size_t block = std::max(capacity + 1 + WORD_SLACK, 2 * word_block_);
    auto* larger = static_cast<unsigned char*>(reallocate(table_.budget, word_, block));
    if (larger == nullptr) return fail(BUILD_NO_MEMORY_BUFFER_GROWTH);
    word_ = larger;
    word_block_ = block;
  }
  word_capacity_ = capacity;
  return true;
}

// The word in the scratch buffer is complete; all its bytes count for the
// decision, even those past a zero byte, which the entry leaves out.
bool Builder::end_word() {
  word_[length_] = '\0';
  std::size_t key_length = length_;
  if (zero_in_word_) key_length = std::strlen(reinterpret_cast<const char*>(word_));
  if (high_in_word_) {
    const Utf8Counts counts = count_utf8(word_, length_);
    sequences_.well_formed += counts.well_formed;
    sequences_.ill_formed += counts.ill_formed;
  }
  length_ = 0;
  zero_in_word_ = false;
  high_in_word_ = false;
  return count_word(word_, key_length, hash_word(word_, key_length, table_.index.key));
}

// A text of several ends its last word, and a UTF-8 sequence cut short by
// its end stays ill-formed, whatever the next text starts with: no
// sequence reaches past a word.
bool Builder::end_text() { return length_ == 0 || end_word(); }

namespace {

// The one text of the usual build.
class OneText : public TextSequence {
 public:
  explicit OneText(TextSource& source) : source_(&source) {}
  TextSource* next() override { return std::exchange(source_, nullptr); }

 private:
  TextSource* source_;
};

}  // namespace

BuildStatus Builder::read_text(TextSource& source) {
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  bool first = true;
  while (source.next_block(&data, &size)) {
    if (first && source.left_out_mark()) count_mark();
    first = false;
    if (!add_text(data, size)) return status_;
  }
  if (first && source.left_out_mark()) count_mark();
  if (source.failed()) {
    release_dictionary(table_.dictionary);
    return BUILD_READ_ERROR;
  }
  return end_text() ? BUILD_DONE : status_;
}

BuildStatus build_dictionary(TextSequence& texts, Dictionary& result, AllocationBudget* budget) {
  release_dictionary(result);
  Builder builder(result, budget);
  if (!builder.start(random_seed())) return builder.status();
  while (TextSource* source = texts.next()) {
    const BuildStatus read = builder.read_text(*source);
    if (read != BUILD_DONE) return read;
  }
  if (!builder.finish()) return builder.status();
  result.utf8 = builder.is_utf8();
  return BUILD_DONE;
}

BuildStatus build_dictionary(TextSource& source, Dictionary& result, AllocationBudget* budget, unsigned jobs) {
  // A regular file on two threads is built in halves; one too small for
  // them, or in UTF-16, on one thread.
  if (jobs == 2) {
    if (InputStream* file = source.regular_file()) {
      bool taken = false;
      const BuildStatus status = build_in_halves(*file, result, budget, &taken);
      if (taken) return status;
      jobs = 1;
    }
  }
  OneText text(source);
  return build_dictionary(text, result, budget, jobs);
}
