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
#include "dictionary/folding.h"
#include "dictionary/texts.h"
#include "dictionary/utf8.h"
#include "dictionary/word_hash.h"
#include "dictionary/word_index.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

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

// A stored word takes its bytes and its terminator rounded up to whole
// eights, zeros after the terminator, so that it can be compared eight bytes
// at a time.
std::size_t stored_size_of(std::size_t length) { return (length + 8) & ~std::size_t{7}; }

// Whether the stored word equals the word of `length` bytes (eight or more)
// at `key` past their first eight bytes, which are equal: eight bytes at a
// time, up to the eight that hold the key's terminator. A shorter stored
// word differs in the eight that hold its own terminator, which is as far
// as it is read.
bool same_rest(const char* stored, const unsigned char* key, std::size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(stored);
  std::size_t i = 8;
  for (; i + 8 <= length; i += 8) {
    if (load_8(s + i) != load_8(key + i)) return false;
  }
  return load_8(s + i) == low_bytes(load_8(key + i), length - i);
}

// The first eight bytes of a word of `length` bytes at `key`, zeros after a
// shorter one: what the index keeps of it. Eight bytes are readable at `key`.
std::uint64_t prefix_of(const unsigned char* key, std::size_t length) {
  const std::uint64_t first = load_8(key);
  return length >= 8 ? first : low_bytes(first, length);
}

// The hash of a word of `length` bytes at `key`, as hash_word takes it, with
// eight bytes readable past every whole eight of the word.
std::uint32_t hash_key(const unsigned char* key, std::size_t length) {
  std::uint64_t state = HASH_SEED;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) state = mix(state, load_8(key + i));
  return finish_hash(state, low_bytes(load_8(key + i), length - i), length);
}

class Builder {
 public:
  Builder(Dictionary& result, Console& console, AllocationBudget* budget, BuildFolding folding)
      : dictionary_(result),
        console_(console),
        budget_(budget),
        separators_(WORD_SEPARATORS),
        encoding_(folding == FOLD_AS_UTF8 ? ENCODING_UTF8 : ENCODING_WINDOWS_1251),
        word_bytes_(folding == FOLD_AS_UTF8 ? WORD_BYTES_UTF8 : WORD_BYTES_WINDOWS_1251) {}
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() { std::free(word_); }

  bool start();
  bool add_text(const unsigned char* data, std::size_t size);
  bool finish();
  /// True when a build that folds as UTF-8 has met a text that is not.
  bool gave_up() const { return gave_up_; }

 private:
  // The text is taken in pieces whose separator masks and folded bytes fit
  // in the builder.
  static constexpr std::size_t PIECE = 4096;
  // The words lying whole in a piece, found before they are looked up.
  struct WholeWord {
    std::uint32_t start;
    std::uint32_t bytes;   // all its bytes
    std::uint32_t length;  // the bytes up to a zero byte in it
    std::uint32_t hash;
  };

  bool fail(const char* message) {
    console_.print(message);
    release_dictionary(dictionary_);
    return false;
  }
  bool give_up() {
    gave_up_ = true;
    release_dictionary(dictionary_);
    return false;
  }
  bool add_piece(const unsigned char* text, std::size_t size);
  std::size_t find_whole_words(const std::uint64_t* masks, std::size_t from, std::size_t size, bool zero_free);
  bool count_whole_words();
  bool append(const unsigned char* bytes, std::size_t count);
  bool grow_buffer();
  bool end_word();
  bool count_word(const unsigned char* key, std::size_t length, std::uint32_t hash);
  bool add_entry(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash);
  bool grow_arrays();

  Dictionary& dictionary_;
  Console& console_;
  AllocationBudget* budget_;
  ByteClass separators_;
  Encoding encoding_;
  const std::array<std::uint16_t, 256>& word_bytes_;
  bool gave_up_ = false;
  WordIndex index_;
  Utf8Check utf8_;
  // The word being read, folded: room for word_capacity_ + 1 bytes, and
  // eight more, so that it is read eight bytes at a time like any other.
  static constexpr std::size_t WORD_SLACK = 8;
  unsigned char* word_ = nullptr;
  std::size_t word_capacity_ = 0;
  std::size_t word_block_ = 0;     // the bytes of the block behind word_, at least word_capacity_ + 1 + WORD_SLACK
  std::size_t length_ = 0;
  bool zero_in_word_ = false;
  std::size_t entry_block_ = 0;    // the entries of the blocks behind the arrays, at least their capacity
  std::size_t whole_count_ = 0;    // the words whole in the piece
  unsigned char folded_[PIECE + 16] = {};
  WholeWord whole_[PIECE / 2 + 1];
};

bool Builder::start() {
  dictionary_.words = static_cast<char**>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(char*)));
  if (dictionary_.words == nullptr || !index_.create()) return fail(TEXT_NO_MEMORY_DICTIONARY);
  word_ = static_cast<unsigned char*>(allocate(budget_, Dictionary::GROWTH_STEP + 1 + WORD_SLACK));
  if (word_ == nullptr) return fail(TEXT_NO_MEMORY_BUFFER);
  word_capacity_ = Dictionary::GROWTH_STEP;
  word_block_ = Dictionary::GROWTH_STEP + 1 + WORD_SLACK;
  dictionary_.counts = static_cast<std::int64_t*>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(std::int64_t)));
  if (dictionary_.counts == nullptr) return fail(TEXT_NO_MEMORY_COUNTS);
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
  if (utf8_.is_utf8() && !refold_entries_as_utf8(dictionary_, index_)) return fail(TEXT_NO_MEMORY_WORDS_GROWTH);
  return true;
}

// Words are found from the separator masks of the piece: a word starts at a
// byte outside the class whose previous byte is in it, and ends at the next
// byte in it. The piece is folded at once, eight bytes at a time, and every
// word lying whole in it is hashed and compared from there, eight bytes at a
// time. Those words are all found and hashed first, and the slots of the
// index where they belong are fetched into the cache meanwhile, so that on a
// large vocabulary the look-ups do not each wait for memory. A word that goes
// on past the piece goes byte by byte through the scratch buffer.
bool Builder::add_piece(const unsigned char* text, std::size_t size) {
  std::uint64_t masks[PIECE / 64];
  mark_members(separators_, text, size, masks);
  fold_piece(text, size, folded_, encoding_);
  std::size_t at = 0;
  if (length_ > 0) {
    at = next_with_bit(masks, 0, size, true);
    if (!append(text, at)) return false;
    if (at == size) return true;
    if (!end_word()) return false;
  }
  const bool zero_free = std::memchr(text + at, 0, size - at) == nullptr;
  const std::size_t last_start = find_whole_words(masks, at, size, zero_free);
  if (!count_whole_words()) return false;
  // A word that reaches the end of the piece may go on in the next.
  return last_start == size || append(text + last_start, size - last_start);
}

// Fills whole_ with the words that lie whole in the piece from `from` on,
// and returns where the word that reaches the end of the piece starts, or
// `size` when there is none.
std::size_t Builder::find_whole_words(const std::uint64_t* masks, std::size_t from, std::size_t size,
                                      bool zero_free) {
  const std::size_t mask_count = (size + 63) / 64;
  whole_count_ = 0;
  for (std::size_t k = from / 64; k < mask_count; ++k) {
    const std::uint64_t separators = masks[k];
    const std::uint64_t before = k == 0 ? 1 : masks[k - 1] >> 63;  // the byte before is a separator
    std::uint64_t starts = ~separators & ((separators << 1) | before);
    if (k == from / 64) starts &= ~std::uint64_t{0} << (from % 64);
    while (starts != 0) {
      const std::size_t offset = static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      const std::size_t start = k * 64 + offset;
      const std::uint64_t ends = separators & (~std::uint64_t{0} << offset);
      const std::size_t stop = ends != 0 ? k * 64 + static_cast<std::size_t>(std::countr_zero(ends))
                                         : next_with_bit(masks, (k + 1) * 64, size, true);
      if (stop == size) return start;
      // Words are zero-terminated strings, so a word is kept and compared
      // only up to a zero byte in it; a word of one zero byte is the empty entry.
      std::size_t length = stop - start;
      if (!zero_free) {
        const void* zero = std::memchr(folded_ + start, 0, length);
        if (zero != nullptr) length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - (folded_ + start));
      }
      const std::uint32_t hash = hash_key(folded_ + start, length);
      whole_[whole_count_++] = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(stop - start),
                                static_cast<std::uint32_t>(length), hash};
    }
  }
  return size;
}

// Counts the words that find_whole_words found, in the order of the text.
// Each look-up of a large vocabulary would wait for memory three times: for
// the word's slot, then for its entry's count and stored word, then for the
// stored word's bytes. So a few words ahead the slot is fetched into the
// cache; nearer, the entry that the slot names; nearer still, the stored
// word. These are only guesses (a slot may name another word, or a new word
// may come in between); the look-up itself decides.
bool Builder::count_whole_words() {
  constexpr std::size_t AHEAD = 6;
  const Dictionary& d = dictionary_;
  auto slot_of = [this](std::size_t i) -> const WordIndex::Slot& {
    return index_.slots[whole_[i].hash & index_.mask];
  };
  for (std::size_t i = 0; i < whole_count_; ++i) {
    if (i + 3 * AHEAD < whole_count_) __builtin_prefetch(&slot_of(i + 3 * AHEAD));
    if (i + 2 * AHEAD < whole_count_) {
      if (const std::size_t entry = slot_of(i + 2 * AHEAD).entry_plus_one) {
        __builtin_prefetch(&d.words[entry - 1]);
        __builtin_prefetch(&d.counts[entry - 1]);
      }
    }
    if (i + AHEAD < whole_count_ && whole_[i + AHEAD].length >= 8) {
      if (const std::size_t entry = slot_of(i + AHEAD).entry_plus_one) __builtin_prefetch(d.words[entry - 1]);
    }
    const WholeWord& word = whole_[i];
    // Such a word never goes through the scratch buffer, but the buffer grows
    // as if it did, when its turn comes.
    while (word_capacity_ < word.bytes) {
      if (!grow_buffer()) return false;
    }
    if (!count_word(folded_ + word.start, word.length, word.hash)) return false;
  }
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
    if (larger == nullptr) return fail(TEXT_NO_MEMORY_BUFFER_GROWTH);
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
  return count_word(word_, key_length, hash_word(word_, key_length));
}

// Counts one more of the word of `length` bytes at `key`, adding it if it is
// new; `key` is readable eight bytes past every whole eight of the word.
// Equal first eight bytes of a word shorter than eight bytes mean equal
// words, since the index keeps zeros after a shorter word and no stored word
// holds a zero.
bool Builder::count_word(const unsigned char* key, std::size_t length, std::uint32_t hash) {
  const std::uint64_t prefix = prefix_of(key, length);
  for (std::size_t at = hash & index_.mask;; at = (at + 1) & index_.mask) {
    const WordIndex::Slot& slot = index_.slots[at];
    if (slot.entry_plus_one == 0) break;
    const std::size_t entry = slot.entry_plus_one - 1;
    if (slot.prefix() != prefix) continue;
    if (length < 8 || same_rest(dictionary_.words[entry], key, length)) {
      ++dictionary_.counts[entry];
      return true;
    }
  }
  return add_entry(key, length, prefix, hash);
}

bool Builder::add_entry(const unsigned char* key, std::size_t length, std::uint64_t prefix, std::uint32_t hash) {
  const std::size_t stored_size = stored_size_of(length);
  auto* copy = static_cast<char*>(allocate(budget_, stored_size));
  if (copy == nullptr) return fail(TEXT_NO_MEMORY_WORD);
  std::memcpy(copy, key, length);
  std::memset(copy + length, 0, stored_size - length);
  std::unique_ptr<char, decltype(&std::free)> pending(copy, &std::free);

  Dictionary& d = dictionary_;
  if (d.size == d.capacity && !grow_arrays()) return false;
  if (!index_.make_room(d.size + 1, d)) return fail(TEXT_NO_MEMORY_WORDS_GROWTH);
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
    if (words == nullptr) return fail(TEXT_NO_MEMORY_WORDS_GROWTH);
    d.words = words;
    auto* counts = static_cast<std::int64_t*>(reallocate(budget_, d.counts, block * sizeof(std::int64_t)));
    if (counts == nullptr) return fail(TEXT_NO_MEMORY_COUNTS_GROWTH);
    d.counts = counts;
    std::memset(d.counts + d.size, 0, (block - d.size) * sizeof(std::int64_t));
    entry_block_ = block;
  }
  d.capacity = capacity;
  return true;
}

}  // namespace

BuildResult build_dictionary(TextSource& source, Console& console, Dictionary& result, AllocationBudget* budget,
                             BuildFolding folding) {
  release_dictionary(result);
  source.skip_byte_order_mark();
  Builder builder(result, console, budget, folding);
  if (!builder.start()) return BUILD_FAILED;
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
    if (!builder.add_text(data, size)) return builder.gave_up() ? BUILD_NOT_UTF8 : BUILD_FAILED;
  }
  if (report_read_error(source, console)) {
    release_dictionary(result);
    return BUILD_FAILED;
  }
  if (!builder.finish()) return builder.gave_up() ? BUILD_NOT_UTF8 : BUILD_FAILED;
  return BUILD_DONE;
}

bool build_dictionary(TextSource& source, Console& console, Dictionary& result, AllocationBudget* budget) {
  return build_dictionary(source, console, result, budget, FOLD_DECIDED_AT_END) == BUILD_DONE;
}
