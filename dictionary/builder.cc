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

namespace {

void* allocate(AllocationBudget* budget, std::size_t size) {
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::malloc(size);
}

// Grows an existing block; on failure the block is left as it was.
void* reallocate(AllocationBudget* budget, void* block, std::size_t size) {
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::realloc(block, size);
}

}  // namespace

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
  utf8_.add(text, size);
  if (encoding_ == ENCODING_UTF8 && utf8_.failed()) return give_up();
  const unsigned char* const end = text + size;
  for (const unsigned char* piece = text; piece < end; piece += PIECE) {
    std::size_t piece_size = std::min(PIECE, static_cast<std::size_t>(end - piece));
    if (!add_piece(piece, piece_size)) return false;
  }
  return true;
}

// The last word ends with the text. Only now is it known whether the text
// was UTF-8: a build that folded as Windows-1251 folds its words again, and
// one that folded as UTF-8 gives up if the text ended in a cut sequence.
bool Builder::finish() {
  if (encoding_ == ENCODING_UTF8) {
    if (!utf8_.ended_well_formed()) return give_up();
    return length_ == 0 || end_word();
  }
  if (length_ > 0 && !end_word()) return false;
  if (utf8_.is_utf8() && !refold_entries_as_utf8(dictionary_, index_)) return fail(BUILD_NO_MEMORY_WORDS_GROWTH);
  return true;
}

// Stores the folded bytes; the buffer grows by 100 characters at a time.
bool Builder::append(const unsigned char* bytes, std::size_t count) {
  std::uint16_t seen = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (length_ == word_capacity_ && !grow_buffer()) return false;
    std::uint16_t code = word_bytes_[bytes[i]];
    word_[length_++] = static_cast<unsigned char>(code);
    seen |= code;
  }
  zero_in_word_ |= (seen & ZERO_BYTE) != 0;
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

// The word in the scratch buffer is complete.
bool Builder::end_word() {
  word_[length_] = '\0';
  std::size_t key_length = length_;
  if (zero_in_word_) key_length = std::strlen(reinterpret_cast<const char*>(word_));
  if (encoding_ == ENCODING_UTF8) fold_utf8_capitals(word_, key_length);
  length_ = 0;
  zero_in_word_ = false;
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
// its end stays ill-formed, whatever the next text starts with.
bool Builder::end_text() {
  utf8_.end_text();
  if (encoding_ == ENCODING_UTF8 && utf8_.failed()) return give_up();
  return length_ == 0 || end_word();
}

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

BuildStatus build_dictionary(TextSequence& texts, Dictionary& result, AllocationBudget* budget,
                             BuildFolding folding) {
  release_dictionary(result);
  Builder builder(result, budget, folding);
  if (!builder.start(random_seed())) return builder.status();
  while (TextSource* source = texts.next()) {
    source->skip_byte_order_mark();
    const unsigned char* data;
    std::size_t size;
    while (source->next_block(&data, &size)) {
      if (!builder.add_text(data, size)) return builder.status();
    }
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

BuildStatus build_dictionary(TextSource& source, Dictionary& result, AllocationBudget* budget, BuildFolding folding) {
  OneText text(source);
  return build_dictionary(text, result, budget, folding);
}
