// Command 5's work: reading a text once and collecting its distinct words.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "console/text_source.h"
#include "dictionary/dictionary.h"
#include "dictionary/texts.h"
#include "dictionary/utf8.h"
#include "dictionary/word_hash.h"
#include "dictionary/word_index.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

namespace {

// One look-up per byte says what it folds to, whether it ends a word, and
// whether it is a zero byte, which cuts the word short.
constexpr std::uint16_t ENDS_WORD = 0x100;
constexpr std::uint16_t ZERO_BYTE = 0x200;
constexpr std::array<std::uint16_t, 256> make_word_bytes() {
  std::array<std::uint16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = fold_byte(static_cast<unsigned char>(b));
    if (WORD_SEPARATORS[b]) table[b] |= ENDS_WORD;
  }
  table[0] |= ZERO_BYTE;
  return table;
}
constexpr std::array<std::uint16_t, 256> WORD_BYTES = make_word_bytes();

void* allocate(AllocationBudget* budget, std::size_t size) {
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::malloc(size);
}

// Grows an existing block; on failure the block is left as it was.
void* reallocate(AllocationBudget* budget, void* block, std::size_t size) {
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::realloc(block, size);
}

// The rest of a word past its first eight bytes, equal byte for byte to the
// bytes of `tail` (low byte first), terminators included.
bool same_tail(const char* stored, std::uint64_t tail, std::size_t length) {
  for (std::size_t i = 0; i <= length; ++i, tail >>= 8) {
    if (static_cast<unsigned char>(stored[i]) != (tail & 0xFF)) return false;
  }
  return true;
}

// Equal byte for byte, terminators included; the rests of words are short,
// so a plain loop beats a call.
bool same_word(const char* stored, const unsigned char* word, std::size_t length) {
  for (std::size_t i = 0; i <= length; ++i) {
    if (static_cast<unsigned char>(stored[i]) != word[i]) return false;
  }
  return true;
}

class Builder {
 public:
  Builder(Dictionary& result, Console& console, AllocationBudget* budget)
      : dictionary_(result), console_(console), budget_(budget), separators_(WORD_SEPARATORS) {}
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() { std::free(word_); }

  bool start();
  bool add_text(const unsigned char* data, std::size_t size);
  bool finish();

 private:
  // The text is taken in pieces whose separator masks fit on the stack.
  static constexpr std::size_t PIECE = 4096;

  bool fail(const char* message) {
    console_.print(message);
    release_dictionary(dictionary_);
    return false;
  }
  bool add_piece(const unsigned char* text, std::size_t size, const unsigned char* readable_end);
  bool add_short_word(const unsigned char* text, std::size_t length);
  bool append(const unsigned char* bytes, std::size_t count);
  bool grow_buffer();
  bool end_word();
  static constexpr std::size_t NOT_FOUND = ~std::size_t{0};
  std::size_t find_entry(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash) const;
  // Counts one more of the word, adding it if it is new.
  bool count_word(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash) {
    std::size_t entry = find_entry(key, length, prefix, hash);
    if (entry == NOT_FOUND) return add_entry(key, length, prefix, hash);
    ++dictionary_.counts[entry];
    return true;
  }
  bool add_entry(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash);

  Dictionary& dictionary_;
  Console& console_;
  AllocationBudget* budget_;
  ByteClass separators_;
  WordIndex index_;
  Utf8Check utf8_;
  unsigned char* word_ = nullptr;  // the word being read, folded; room for word_capacity_ + 1 bytes
  std::size_t word_capacity_ = 0;
  std::size_t word_block_ = 0;     // the bytes of the block behind word_, at least word_capacity_ + 1
  std::size_t length_ = 0;
  bool zero_in_word_ = false;
};

bool Builder::start() {
  dictionary_.words = static_cast<char**>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(char*)));
  if (dictionary_.words == nullptr || !index_.create()) return fail(TEXT_NO_MEMORY_DICTIONARY);
  word_ = static_cast<unsigned char*>(allocate(budget_, Dictionary::GROWTH_STEP + 1));
  if (word_ == nullptr) return fail(TEXT_NO_MEMORY_BUFFER);
  word_capacity_ = Dictionary::GROWTH_STEP;
  word_block_ = Dictionary::GROWTH_STEP + 1;
  dictionary_.counts = static_cast<std::int64_t*>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(std::int64_t)));
  if (dictionary_.counts == nullptr) return fail(TEXT_NO_MEMORY_COUNTS);
  std::memset(dictionary_.counts, 0, Dictionary::GROWTH_STEP * sizeof(std::int64_t));
  dictionary_.capacity = Dictionary::GROWTH_STEP;
  return true;
}

// The text comes in blocks, and a word may go on from one block into the next.
bool Builder::add_text(const unsigned char* text, std::size_t size) {
  utf8_.add(text, size);
  const unsigned char* const end = text + size;
  for (const unsigned char* piece = text; piece < end; piece += PIECE) {
    std::size_t piece_size = std::min(PIECE, static_cast<std::size_t>(end - piece));
    if (!add_piece(piece, piece_size, end)) return false;
  }
  return true;
}

// The last word ends with the text. Only now is it known whether the text
// was UTF-8, whose words are then folded again as such.
bool Builder::finish() {
  if (length_ > 0 && !end_word()) return false;
  if (utf8_.is_utf8() && !refold_entries_as_utf8(dictionary_, index_)) return fail(TEXT_NO_MEMORY_WORDS_GROWTH);
  return true;
}

// Words are found from the separator masks of the piece: a word starts at a
// byte outside the class whose previous byte is in it, and ends at the next
// byte in it. A short word lying whole in the piece is folded, hashed and
// compared eight bytes at a time; a word that goes on past the piece, a long
// one, and every word of a piece with a zero byte go byte by byte through
// the scratch buffer.
bool Builder::add_piece(const unsigned char* text, std::size_t size, const unsigned char* readable_end) {
  std::uint64_t masks[PIECE / 64];
  mark_members(separators_, text, size, masks);
  const std::size_t mask_count = (size + 63) / 64;
  const bool zero_free = std::memchr(text, 0, size) == nullptr;
  std::size_t at = 0;
  if (length_ > 0) {
    std::size_t stop = next_with_bit(masks, 0, size, true);
    if (!append(text, stop)) return false;
    if (stop == size) return true;
    if (!end_word()) return false;
    at = stop;
  }
  for (std::size_t k = at / 64; k < mask_count; ++k) {
    const std::uint64_t separators = masks[k];
    const std::uint64_t before = k == 0 ? 1 : masks[k - 1] >> 63;  // the byte before is a separator
    std::uint64_t starts = ~separators & ((separators << 1) | before);
    if (k == at / 64) starts &= ~std::uint64_t{0} << (at % 64);
    while (starts != 0) {
      const std::size_t offset = static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      const std::size_t start = k * 64 + offset;
      const std::uint64_t ends = separators & (~std::uint64_t{0} << offset);
      const std::size_t stop = ends != 0 ? k * 64 + static_cast<std::size_t>(std::countr_zero(ends))
                                         : next_with_bit(masks, (k + 1) * 64, size, true);
      const std::size_t length = stop - start;
      if (stop == size) return append(text + start, length);  // it may go on in the next piece
      if (zero_free && length < 16 && readable_end - (text + start) >= 16) {
        if (!add_short_word(text + start, length)) return false;
      } else if (!append(text + start, length) || !end_word()) {
        return false;
      }
    }
  }
  return true;
}

// A word of fewer than 16 bytes, no zero among them, with 16 bytes readable
// from its start. Its folded bytes stay in two numbers, zeros after them,
// until it turns out to be new.
bool Builder::add_short_word(const unsigned char* text, std::size_t length) {
  std::uint64_t first = fold_8(load_8(text));
  std::uint64_t second = 0;
  std::uint32_t hash;
  if (length < 8) {
    first = low_bytes(first, length);
    hash = finish_hash(HASH_SEED, first, length);
  } else {
    second = low_bytes(fold_8(load_8(text + 8)), length - 8);
    hash = finish_hash(mix(HASH_SEED, first), second, length);
  }
  for (std::size_t at = hash & index_.mask;; at = (at + 1) & index_.mask) {
    const WordIndex::Slot& slot = index_.slots[at];
    if (slot.entry_plus_one == 0) break;
    std::size_t entry = slot.entry_plus_one - 1;
    if (slot.prefix() == first && (length < 8 || same_tail(dictionary_.words[entry] + 8, second, length - 8))) {
      ++dictionary_.counts[entry];
      return true;
    }
  }
  unsigned char key[16];  // the word and its terminator, then zeros
  for (int i = 0; i < 8; ++i) {
    key[i] = static_cast<unsigned char>(first >> (8 * i));
    key[8 + i] = static_cast<unsigned char>(second >> (8 * i));
  }
  return add_entry(key, length, first, hash);
}

// Stores the folded bytes; the buffer grows by 100 characters at a time.
bool Builder::append(const unsigned char* bytes, std::size_t count) {
  std::uint16_t seen = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (length_ == word_capacity_ && !grow_buffer()) return false;
    std::uint16_t code = WORD_BYTES[bytes[i]];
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
  if (capacity + 1 > word_block_) {
    const std::size_t block = std::max(capacity + 1, 2 * word_block_);
    auto* larger = static_cast<unsigned char*>(reallocate(budget_, word_, block));
    if (larger == nullptr) return fail(TEXT_NO_MEMORY_BUFFER_GROWTH);
    word_ = larger;
    word_block_ = block;
  }
  word_capacity_ = capacity;
  return true;
}

// Words are zero-terminated strings, so a word is kept, compared and written
// only up to a zero byte in it; a word of one zero byte is the empty entry.
bool Builder::end_word() {
  word_[length_] = '\0';
  std::size_t key_length = length_;
  if (zero_in_word_) key_length = std::strlen(reinterpret_cast<const char*>(word_));
  length_ = 0;
  zero_in_word_ = false;
  return count_word(word_, key_length, chunk_of(word_, key_length), hash_word(word_, key_length));
}

// `key` holds the word, its terminator and at least eight bytes in all.
std::size_t Builder::find_entry(const unsigned char* key, std::size_t length, std::uint64_t prefix,
                                std::uint32_t hash) const {
  for (std::size_t at = hash & index_.mask;; at = (at + 1) & index_.mask) {
    const WordIndex::Slot& slot = index_.slots[at];
    if (slot.entry_plus_one == 0) return NOT_FOUND;
    std::size_t entry = slot.entry_plus_one - 1;
    // A word shorter than eight bytes is all in its prefix, and a longer one
    // has no zero among its first eight bytes, so equal prefixes of a short
    // word mean equal words.
    if (slot.prefix() == prefix && (length < 8 || same_word(dictionary_.words[entry] + 8, key + 8, length - 8))) {
      return entry;
    }
  }
}

bool Builder::add_entry(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash) {
  auto* copy = static_cast<char*>(allocate(budget_, length + 1));
  if (copy == nullptr) return fail(TEXT_NO_MEMORY_WORD);
  std::memcpy(copy, key, length + 1);
  std::unique_ptr<char, decltype(&std::free)> pending(copy, &std::free);

  Dictionary& d = dictionary_;
  if (d.size == d.capacity) {
    std::size_t capacity = d.capacity + Dictionary::GROWTH_STEP;
    auto* words = static_cast<char**>(reallocate(budget_, d.words, capacity * sizeof(char*)));
    if (words == nullptr) return fail(TEXT_NO_MEMORY_WORDS_GROWTH);
    d.words = words;
    auto* counts = static_cast<std::int64_t*>(reallocate(budget_, d.counts, capacity * sizeof(std::int64_t)));
    if (counts == nullptr) return fail(TEXT_NO_MEMORY_COUNTS_GROWTH);
    d.counts = counts;
    std::memset(d.counts + d.size, 0, (capacity - d.size) * sizeof(std::int64_t));
    d.capacity = capacity;
  }
  if (!index_.make_room(d.size + 1, d)) return fail(TEXT_NO_MEMORY_WORDS_GROWTH);
  index_.insert(hash, prefix, d.size);
  d.words[d.size] = pending.release();
  d.counts[d.size] += 1;
  ++d.size;
  return true;
}

}  // namespace

bool build_dictionary(TextSource& source, Console& console, Dictionary& result, AllocationBudget* budget) {
  release_dictionary(result);
  source.skip_byte_order_mark();
  Builder builder(result, console, budget);
  if (!builder.start()) return false;
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
    if (!builder.add_text(data, size)) return false;
  }
  if (report_read_error(source, console)) {
    release_dictionary(result);
    return false;
  }
  return builder.finish();
}

