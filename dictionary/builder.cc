// Command 5's work: reading a text once and collecting its distinct words.
#include "dictionary/builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "io/text_source.h"
#include "dictionary/word_hash.h"
#include "host/host.h"

bool Builder::start(std::uint64_t hash_seed) {
  dictionary_.words = static_cast<char**>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(char*)));
  mask_room_ = static_cast<unsigned char*>(std::calloc(PAGE + PIECE / 8, 1));
  if (dictionary_.words == nullptr || !index_.create(hash_seed) || mask_room_ == nullptr) {
    return fail(BUILD_NO_MEMORY_DICTIONARY);
  }
  word_ = static_cast<unsigned char*>(allocate(budget_, Dictionary::GROWTH_STEP + 1 + WORD_SLACK));
  if (word_ == nullptr) return fail(BUILD_NO_MEMORY_BUFFER);
  word_capacity_ = Dictionary::GROWTH_STEP;
  word_block_ = Dictionary::GROWTH_STEP + 1 + WORD_SLACK;
  dictionary_.counts = static_cast<std::int64_t*>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(std::int64_t)));
  if (dictionary_.counts == nullptr) return fail(BUILD_NO_MEMORY_COUNTS);
  std::memset(dictionary_.counts, 0, Dictionary::GROWTH_STEP * sizeof(std::int64_t));
  dictionary_.capacity = Dictionary::GROWTH_STEP;
  entry_block_ = Dictionary::GROWTH_STEP;
  return true;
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
  utf8_ = decides_utf8(sequences_, marks_);
  if (sequences_.well_formed + sequences_.ill_formed == 0) return true;
  if (!settle_entries(dictionary_, index_, utf8_)) return fail(BUILD_NO_MEMORY_WORDS_GROWTH);
  Dictionary& d = dictionary_;
  const std::size_t needed = std::max<std::size_t>(1, (d.size + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP) *
                             Dictionary::GROWTH_STEP;
  if (needed < d.capacity) {
    if (auto* words = static_cast<char**>(std::realloc(d.words, needed * sizeof(char*)))) d.words = words;
    if (auto* counts = static_cast<std::int64_t*>(std::realloc(d.counts, needed * sizeof(std::int64_t)))) {
      d.counts = counts;
    }
    d.capacity = needed;
    entry_block_ = needed;
  }
  return true;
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
    auto* larger = static_cast<unsigned char*>(reallocate(budget_, word_, block));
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
  return count_word(word_, key_length, hash_word(word_, key_length, index_.key));
}

// Counts one more of the word of `length` bytes at `key`, adding it if it is
// new; `key` is readable eight bytes past every whole eight of the word.
// Equal first eight bytes of a word shorter than eight bytes mean equal
// words, since the index keeps zeros after a shorter word and no stored word
// holds a zero.
bool Builder::count_word(const unsigned char* key, std::size_t length, std::uint32_t hash) {
  const std::uint64_t prefix = prefix_of(key, length);
  std::size_t probes = 0;
  for (std::size_t at = hash & index_.mask;; at = (at + 1) & index_.mask) {
    const WordIndex::Slot& slot = index_.slots[at];
    ++probes;
    if (slot.entry_plus_one == 0) break;
    const std::size_t entry = slot.entry_plus_one - 1;
    if (slot.prefix() != prefix) continue;
    if (length < 8 || same_rest(dictionary_.words[entry], key, length)) {
      ++dictionary_.counts[entry];
      index_.probes += probes;
      return true;
    }
  }
  index_.probes += probes;
  return add_entry(key, length, prefix, hash);
}

bool Builder::add_entry(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash) {
  const std::size_t stored_size = stored_size_of(length);
  auto* copy = static_cast<char*>(allocate(budget_, stored_size));
  if (copy == nullptr) return fail(BUILD_NO_MEMORY_WORD);
  std::memcpy(copy, key, length);
  std::memset(copy + length, 0, stored_size - length);
  std::unique_ptr<char, decltype(&std::free)> pending(copy, &std::free);

  Dictionary& d = dictionary_;
  if (d.size == d.capacity && !grow_arrays()) return false;
  if (!index_.make_room(d.size + 1, d)) return fail(BUILD_NO_MEMORY_WORDS_GROWTH);
  index_.insert(hash, prefix, d.size);
  d.words[d.size] = pending.release();
  d.counts[d.size] += 1;
  ++d.size;
  return true;
}

// The arrays' capacity grows by 100 entries at a time, and the blocks behind
// them at least double when they must grow, so that a large vocabulary is not
// copied anew every 100 words. Counts beyond the size are zero.
bool Builder::grow_arrays() {
  Dictionary& d = dictionary_;
  const std::size_t capacity = d.capacity + Dictionary::GROWTH_STEP;
  if (capacity > entry_block_) {
    const std::size_t block = std::max(capacity, 2 * entry_block_);
    auto* words = static_cast<char**>(reallocate(budget_, d.words, block * sizeof(char*)));
    if (words == nullptr) return fail(BUILD_NO_MEMORY_WORDS_GROWTH);
    d.words = words;
    auto* counts = static_cast<std::int64_t*>(reallocate(budget_, d.counts, block * sizeof(std::int64_t)));
    if (counts == nullptr) return fail(BUILD_NO_MEMORY_COUNTS_GROWTH);
    d.counts = counts;
    std::memset(d.counts + d.size, 0, (block - d.size) * sizeof(std::int64_t));
    entry_block_ = block;
  }
  d.capacity = capacity;
  return true;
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

BuildStatus build_dictionary(TextSequence& texts, Dictionary& result, AllocationBudget* budget) {
  release_dictionary(result);
  Builder builder(result, budget);
  if (!builder.start(random_seed())) return builder.status();
  while (TextSource* source = texts.next()) {
    source->skip_byte_order_mark();
    const unsigned char* data;
    std::size_t size;
    bool first = true;
    while (source->next_block(&data, &size)) {
      if (first && source->left_out_mark()) builder.count_mark();
      first = false;
      if (!builder.add_text(data, size)) return builder.status();
    }
    if (first && source->left_out_mark()) builder.count_mark();
    if (source->failed()) {
      release_dictionary(result);
      return BUILD_READ_ERROR;
    }
    if (!builder.end_text()) return builder.status();
  }
  if (!builder.finish()) return builder.status();
  result.utf8 = builder.is_utf8();
  return BUILD_DONE;
}

BuildStatus build_dictionary(TextSource& source, Dictionary& result, AllocationBudget* budget) {
  OneText text(source);
  return build_dictionary(text, result, budget);
}
