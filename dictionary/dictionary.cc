#include "dictionary/dictionary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "console/main_loop.h"
#include "console/texts.h"
#include "dictionary/texts.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

Dictionary::Dictionary(Dictionary&& other) noexcept
    : words(other.words), counts(other.counts), size(other.size), capacity(other.capacity) {
  other.words = nullptr;
  other.counts = nullptr;
  other.size = 0;
  other.capacity = 0;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  if (this != &other) {
    release_dictionary(*this);
    std::swap(words, other.words);
    std::swap(counts, other.counts);
    std::swap(size, other.size);
    std::swap(capacity, other.capacity);
  }
  return *this;
}

Dictionary::~Dictionary() { release_dictionary(*this); }

void release_dictionary(Dictionary& dictionary) {
  if (dictionary.words != nullptr) {
    for (std::size_t i = 0; i < dictionary.size; ++i) std::free(dictionary.words[i]);
  }
  std::free(dictionary.words);
  std::free(dictionary.counts);
  dictionary.words = nullptr;
  dictionary.counts = nullptr;
  dictionary.size = 0;
  dictionary.capacity = 0;
}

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

// The hash of a folded word: its bytes taken eight at a time as little-endian
// numbers; the last bytes, fewer than eight, are mixed in with the length.
constexpr std::uint64_t HASH_SEED = 0x9E3779B97F4A7C15ULL;

std::uint64_t mix(std::uint64_t state, std::uint64_t chunk) {
  state = (state ^ chunk) * 0xBF58476D1CE4E5B9ULL;
  return state ^ (state >> 31);
}

std::uint32_t finish_hash(std::uint64_t state, std::uint64_t tail, std::size_t length) {
  return static_cast<std::uint32_t>(((state ^ tail ^ length) * 0xFF51AFD7ED558CCDULL) >> 32);
}

// Up to eight bytes as a little-endian number, zeros beyond them.
std::uint64_t chunk_of(const unsigned char* p, std::size_t n) {
  std::uint64_t chunk = 0;
  for (std::size_t i = 0; i < n && i < 8; ++i) chunk |= std::uint64_t{p[i]} << (8 * i);
  return chunk;
}

std::uint32_t hash_word(const unsigned char* p, std::size_t n) {
  std::uint64_t state = HASH_SEED;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) state = mix(state, chunk_of(p + i, 8));
  return finish_hash(state, chunk_of(p + i, n - i), n);
}

// Eight bytes as a little-endian number, as chunk_of takes them.
std::uint64_t load_8(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, v >>= 8) swapped = (swapped << 8) | (v & 0xFF);
    v = swapped;
  }
  return v;
}

// The low `n` bytes (n below 8) of a little-endian number.
std::uint64_t low_bytes(std::uint64_t v, std::size_t n) { return v & ((std::uint64_t{1} << (8 * n)) - 1); }

// Folds eight bytes at once, as fold_byte folds one: a byte gets 0x20 added
// when it is A to Z (its low seven bits from 0x41 to 0x5A with the top bit
// clear) or 0xC0 to 0xDF (its top three bits 110).
std::uint64_t fold_8(std::uint64_t v) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  constexpr std::uint64_t TOP = 0x8080808080808080ULL;
  std::uint64_t seven = v & ~TOP;
  std::uint64_t from_a = seven + ONES * (0x80 - 'A');     // top bit: at least 'A'
  std::uint64_t past_z = seven + ONES * (0x80 - 'Z' - 1); // top bit: beyond 'Z'
  std::uint64_t latin = from_a & ~past_z & ~v & TOP;
  std::uint64_t cyrillic = v & (v << 1) & ~(v << 2) & TOP;
  return v + ((latin | cyrillic) >> 2);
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

// Finds each word among the entries in constant time, where a search through
// all entries would make the build take hours on a book. Entries stay in the
// order of their first occurrence; the index only points at them. Each slot
// holds the first eight bytes of its word, so most look-ups never leave the
// index. It is the program's own help, not part of the dictionary, so it
// takes its storage straight from the heap rather than through the build's
// counted allocations; and it is kept small, twelve bytes a slot, because on
// a large vocabulary its size counts beside the words'.
struct WordIndex {
  struct Slot {
    std::uint32_t prefix_low;      // the word's first eight bytes, zeros after a shorter word
    std::uint32_t prefix_high;
    std::uint32_t entry_plus_one;  // 0: an empty slot
    std::uint64_t prefix() const { return prefix_low | std::uint64_t{prefix_high} << 32; }
  };
  static constexpr std::size_t INITIAL_SLOTS = 256;
  static constexpr std::size_t MAX_ENTRIES = 0xFFFFFFFEu;

  Slot* slots = nullptr;
  std::size_t mask = 0;

  WordIndex() = default;
  WordIndex(const WordIndex&) = delete;
  WordIndex& operator=(const WordIndex&) = delete;
  ~WordIndex() { std::free(slots); }

  bool create() {
    slots = static_cast<Slot*>(std::calloc(INITIAL_SLOTS, sizeof(Slot)));
    if (slots == nullptr) return false;
    mask = INITIAL_SLOTS - 1;
    return true;
  }

  void insert(std::uint32_t hash, std::uint64_t prefix, std::size_t entry) {
    std::size_t at = hash & mask;
    while (slots[at].entry_plus_one != 0) at = (at + 1) & mask;
    slots[at] = {static_cast<std::uint32_t>(prefix), static_cast<std::uint32_t>(prefix >> 32),
                 static_cast<std::uint32_t>(entry + 1)};
  }

  // Keeps at least a quarter of the slots empty once `entries` are in, so
  // that probes stay short. To grow, it lets go of its slots first and then
  // puts the dictionary's words in again, hashed anew, so that the old and
  // the new slots never take memory at the same time.
  bool make_room(std::size_t entries, const Dictionary& d) {
    if (entries * 4 <= (mask + 1) * 3) return true;
    if (entries > MAX_ENTRIES) return false;
    std::size_t count = (mask + 1) * 2;
    std::free(slots);
    slots = static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
    if (slots == nullptr) return false;
    mask = count - 1;
    for (std::size_t entry = 0; entry < d.size; ++entry) {
      const auto* word = reinterpret_cast<const unsigned char*>(d.words[entry]);
      std::size_t length = std::strlen(d.words[entry]);
      insert(hash_word(word, length), chunk_of(word, length), entry);
    }
    return true;
  }
};

// The first position from `from` on whose bit is `wanted` in the masks of a
// piece of `size` bytes; `size` when there is none.
std::size_t next_with_bit(const std::uint64_t* masks, std::size_t from, std::size_t size, bool wanted) {
  const std::size_t words = (size + 63) / 64;
  const std::uint64_t flip = wanted ? 0 : ~std::uint64_t{0};
  std::size_t k = from / 64;
  if (k >= words) return size;
  std::uint64_t bits = (masks[k] ^ flip) & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++k == words) return size;
    bits = masks[k] ^ flip;
  }
  return std::min(size, k * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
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
  bool finish() { return length_ == 0 || end_word(); }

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
  const unsigned char* const end = text + size;
  for (const unsigned char* piece = text; piece < end; piece += PIECE) {
    std::size_t piece_size = std::min(PIECE, static_cast<std::size_t>(end - piece));
    if (!add_piece(piece, piece_size, end)) return false;
  }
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

void skip_rest_of_text(TextSource& source) {
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
  }
}

}  // namespace

bool build_dictionary(TextSource& source, Console& console, Dictionary& result, AllocationBudget* budget) {
  release_dictionary(result);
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

void run_dictionary_build(Session& session) {
  ProgramState& state = session.state;
  Console& console = session.console;
  std::unique_ptr<TextSource> source;
  if (state.input_mode == INPUT_FILE) {
    if (state.has_dictionary) {
      console.print(TEXT_ALREADY_BUILT);
      return;
    }
    std::unique_ptr<InputStream> file = session.host.open_file(state.input_name);
    if (file == nullptr) {
      console.print(TEXT_OPEN_FAILED);
      console.print(TEXT_NO_DICTIONARY);
      return;
    }
    source = std::make_unique<TextSource>(std::move(file));
  } else {
    // A new keyboard text always builds a new dictionary in place of the old.
    // The source is made before the prompt, so that nothing fails between
    // asking for the text and reading it.
    source = std::make_unique<TextSource>(console);
    console.print(TEXT_ENTER_TEXT);
    console.discard_pending_input();
    forget_dictionary(state);
  }
  Dictionary built;
  if (build_dictionary(*source, console, built, session.allocation_budget)) {
    state.dictionary = std::move(built);
    state.has_dictionary = true;
    console.print(TEXT_BUILT);
  } else {
    state.has_dictionary = false;
    // A build that failed in the middle of a keyboard text leaves the rest of
    // the text unread; it belongs to this command, not to the menus after it.
    if (state.input_mode == INPUT_KEYBOARD) skip_rest_of_text(*source);
    console.print(TEXT_NO_DICTIONARY);
  }
}
