#include "dictionary/dictionary.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "console/main_loop.h"
#include "console/texts.h"
#include "dictionary/texts.h"
#include "text_stats/char_classes.h"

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

constexpr std::array<unsigned char, 256> make_fold_table() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = fold_byte(static_cast<unsigned char>(b));
  return table;
}
constexpr std::array<unsigned char, 256> FOLD = make_fold_table();

void* allocate(AllocationBudget* budget, std::size_t size) {
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::malloc(size);
}

// Grows an existing block; on failure the block is left as it was.
void* reallocate(AllocationBudget* budget, void* block, std::size_t size) {
  if (budget != nullptr && ++budget->made == budget->fail_at) return nullptr;
  return std::realloc(block, size);
}

std::uint64_t hash_word(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  }
  if (n > 0) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    h = (h ^ v) * 0x94D049BB133111EBULL;
  }
  h ^= h >> 32;
  h *= 0xFF51AFD7ED558CCDULL;
  return h ^ (h >> 29);
}

// Finds each word among the entries in constant time, where a search through
// all entries would make the build take hours on a book. Entries stay in the
// order of their first occurrence; the index only points at them.
struct WordIndex {
  struct Slot {
    std::uint32_t entry_plus_one;  // 0: an empty slot
    std::uint32_t hash;
  };
  static constexpr std::size_t INITIAL_SLOTS = 256;
  static constexpr std::size_t MAX_ENTRIES = 0xFFFFFFFEu;

  Slot* slots = nullptr;
  std::size_t mask = 0;

  WordIndex() = default;
  WordIndex(const WordIndex&) = delete;
  WordIndex& operator=(const WordIndex&) = delete;
  ~WordIndex() { std::free(slots); }

  bool create(AllocationBudget* budget) {
    slots = static_cast<Slot*>(allocate(budget, INITIAL_SLOTS * sizeof(Slot)));
    if (slots == nullptr) return false;
    std::memset(slots, 0, INITIAL_SLOTS * sizeof(Slot));
    mask = INITIAL_SLOTS - 1;
    return true;
  }

  // Keeps at least half of the slots empty once `entries` are in.
  bool make_room(std::size_t entries, AllocationBudget* budget) {
    if (entries * 2 <= mask + 1) return true;
    if (entries > MAX_ENTRIES) return false;
    std::size_t count = (mask + 1) * 2;
    auto* larger = static_cast<Slot*>(allocate(budget, count * sizeof(Slot)));
    if (larger == nullptr) return false;
    std::memset(larger, 0, count * sizeof(Slot));
    for (std::size_t i = 0; i <= mask; ++i) {
      if (slots[i].entry_plus_one == 0) continue;
      std::size_t at = slots[i].hash & (count - 1);
      while (larger[at].entry_plus_one != 0) at = (at + 1) & (count - 1);
      larger[at] = slots[i];
    }
    std::free(slots);
    slots = larger;
    mask = count - 1;
    return true;
  }
};

class Builder {
 public:
  Builder(Dictionary& result, Console& console, AllocationBudget* budget)
      : dictionary_(result), console_(console), budget_(budget) {}
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  ~Builder() { std::free(word_); }

  bool start();
  bool add_text(const unsigned char* data, std::size_t size);
  bool finish() { return length_ == 0 || end_word(); }

 private:
  bool fail(const char* message) {
    console_.print(message);
    release_dictionary(dictionary_);
    return false;
  }
  bool append(const unsigned char* bytes, std::size_t count);
  bool end_word();
  bool add_entry(const unsigned char* key, std::size_t key_length, std::uint32_t hash);

  Dictionary& dictionary_;
  Console& console_;
  AllocationBudget* budget_;
  WordIndex index_;
  unsigned char* word_ = nullptr;  // the word being read, folded; room for word_capacity_ + 1 bytes
  std::size_t word_capacity_ = 0;
  std::size_t length_ = 0;
};

bool Builder::start() {
  dictionary_.words = static_cast<char**>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(char*)));
  if (dictionary_.words == nullptr || !index_.create(budget_)) return fail(TEXT_NO_MEMORY_DICTIONARY);
  word_ = static_cast<unsigned char*>(allocate(budget_, Dictionary::GROWTH_STEP + 1));
  if (word_ == nullptr) return fail(TEXT_NO_MEMORY_BUFFER);
  word_capacity_ = Dictionary::GROWTH_STEP;
  dictionary_.counts = static_cast<std::int64_t*>(allocate(budget_, Dictionary::GROWTH_STEP * sizeof(std::int64_t)));
  if (dictionary_.counts == nullptr) return fail(TEXT_NO_MEMORY_COUNTS);
  std::memset(dictionary_.counts, 0, Dictionary::GROWTH_STEP * sizeof(std::int64_t));
  dictionary_.capacity = Dictionary::GROWTH_STEP;
  return true;
}

// The text comes in blocks, and a word may go on from one block into the next.
bool Builder::add_text(const unsigned char* p, std::size_t size) {
  const unsigned char* const end = p + size;
  while (p < end) {
    const unsigned char* start = p;
    while (p < end && !WORD_SEPARATORS[*p]) ++p;
    if (p > start && !append(start, static_cast<std::size_t>(p - start))) return false;
    if (p == end) break;
    if (length_ > 0 && !end_word()) return false;
    ++p;
  }
  return true;
}

// The buffer grows by 100 characters at a time, as far as the new bytes need.
bool Builder::append(const unsigned char* bytes, std::size_t count) {
  if (length_ + count > word_capacity_) {
    std::size_t missing = length_ + count - word_capacity_;
    std::size_t capacity = word_capacity_ + (missing + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP * Dictionary::GROWTH_STEP;
    auto* larger = static_cast<unsigned char*>(reallocate(budget_, word_, capacity + 1));
    if (larger == nullptr) return fail(TEXT_NO_MEMORY_BUFFER_GROWTH);
    word_ = larger;
    word_capacity_ = capacity;
  }
  unsigned char* out = word_ + length_;
  for (std::size_t i = 0; i < count; ++i) out[i] = FOLD[bytes[i]];
  length_ += count;
  return true;
}

// Words are zero-terminated strings, so a word is kept, compared and written
// only up to a zero byte in it; a word of one zero byte is the empty entry.
bool Builder::end_word() {
  word_[length_] = '\0';
  std::size_t key_length = std::strlen(reinterpret_cast<const char*>(word_));
  length_ = 0;
  std::uint64_t full_hash = hash_word(word_, key_length);
  auto hash = static_cast<std::uint32_t>(full_hash >> 32);
  for (std::size_t at = hash & index_.mask;; at = (at + 1) & index_.mask) {
    const WordIndex::Slot& slot = index_.slots[at];
    if (slot.entry_plus_one == 0) break;
    std::size_t entry = slot.entry_plus_one - 1;
    if (slot.hash == hash && std::memcmp(dictionary_.words[entry], word_, key_length + 1) == 0) {
      ++dictionary_.counts[entry];
      return true;
    }
  }
  return add_entry(word_, key_length, hash);
}

bool Builder::add_entry(const unsigned char* key, std::size_t key_length, std::uint32_t hash) {
  auto* copy = static_cast<char*>(allocate(budget_, key_length + 1));
  if (copy == nullptr) return fail(TEXT_NO_MEMORY_WORD);
  std::memcpy(copy, key, key_length + 1);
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
  if (!index_.make_room(d.size + 1, budget_)) return fail(TEXT_NO_MEMORY_WORDS_GROWTH);
  std::size_t at = hash & index_.mask;
  while (index_.slots[at].entry_plus_one != 0) at = (at + 1) & index_.mask;
  index_.slots[at] = {static_cast<std::uint32_t>(d.size + 1), hash};
  d.words[d.size] = pending.release();
  d.counts[d.size] += 1;
  ++d.size;
  return true;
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
    console.print(TEXT_ENTER_TEXT);
    console.discard_pending_input();
    forget_dictionary(state);
    source = std::make_unique<TextSource>(console);
  }
  Dictionary built;
  if (build_dictionary(*source, console, built, session.allocation_budget)) {
    state.dictionary = std::move(built);
    state.has_dictionary = true;
    console.print(TEXT_BUILT);
  } else {
    state.has_dictionary = false;
    console.print(TEXT_NO_DICTIONARY);
  }
}
