#include "corpus/corpus.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dictionary/windows_1251.h"
#include "dictionary/word_hash.h"
#include "host/host.h"

namespace {

template <typename T>
T* grown(T* block, std::size_t old_capacity, std::size_t capacity) {
  auto* bigger = static_cast<T*>(std::realloc(block, capacity * sizeof(T)));
  if (bigger == nullptr) throw std::bad_alloc();
  std::memset(static_cast<void*>(bigger + old_capacity), 0, (capacity - old_capacity) * sizeof(T));
  return bigger;
}

// The low bits of a hash choose the slot, the high ones are kept in it.
std::uint64_t hash_of(const char* word, std::size_t length, const WordHashKey& key) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(word);
  std::uint64_t state = key.start;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) state = fold_product(state ^ load_8(bytes + i), key.multiplier);
  return fold_product(state ^ low_bytes(load_8(bytes + i), length - i) ^ length, key.finish);
}

// Whether the stored word is the word of `length` bytes at `key`, eight
// bytes at a time up to the eight that hold the key's end. A stored word of
// another length differs by the eight that hold the end of the shorter, its
// zero against a byte of the other, and is read no further than that.
bool same_word(const char* stored, const char* key, std::size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(stored);
  const auto* k = reinterpret_cast<const unsigned char*>(key);
  for (std::size_t i = 0;; i += 8) {
    if (length - i < 8) return load_8(s + i) == low_bytes(load_8(k + i), length - i);
    if (load_8(s + i) != load_8(k + i)) return false;
  }
}

// How many entries ahead of the one being added the index is looked at: its
// slot fetched, then the entry that slot names, then that entry's word.
constexpr std::size_t SLOT_AHEAD = 64;
constexpr std::size_t ENTRY_AHEAD = 36;
constexpr std::size_t WORD_AHEAD = 14;
// The entries of a dictionary added in one batch.
constexpr std::size_t BATCH = 4096;

constexpr std::uint64_t LOW_HALF = 0xFFFFFFFFu;

}  // namespace

std::uint64_t hash_of(const ReadEntry& entry, const WordHashKey& key) { return hash_of(entry.word, entry.length, key); }

Corpus::Corpus(bool utf8) : Corpus(utf8, WordHashKey::from_seed(random_seed())) {}

Corpus::Corpus(bool utf8, const WordHashKey& key) : key_(key) { merged_.utf8 = utf8; }

std::size_t Corpus::find(const ReadEntry& entry, std::uint64_t hash) const {
  if (slots_.empty()) return SIZE_MAX;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) return SIZE_MAX;
    if ((slot >> 32) != (hash >> 32)) continue;
    const std::size_t found = (slot & LOW_HALF) - 1;
    if (same_word(merged_.words[found], entry.word, entry.length)) return found;
  }
}

// Asks the processor for what finding a word of that hash will read, one
// step further at each stage, so that it is in the cache when it is read:
// the slot (0), the count, range and word of the entry in it (1), that
// word's bytes (2). Only the first slot of the hash is looked at.
void Corpus::look_ahead(std::uint64_t hash, int stage) const {
  if (slots_.empty()) return;
  const std::uint64_t* slot = &slots_[hash & (slots_.size() - 1)];
  if (stage == 0) {
    __builtin_prefetch(slot);
    return;
  }
  if (*slot == 0 || (*slot >> 32) != (hash >> 32)) return;
  const std::size_t entry = (*slot & LOW_HALF) - 1;
  if (stage == 1) {
    __builtin_prefetch(&merged_.words[entry]);
    __builtin_prefetch(&merged_.counts[entry], 1);
    __builtin_prefetch(&merged_.ranges[entry], 1);
  } else {
    __builtin_prefetch(merged_.words[entry]);
  }
}

void Corpus::index_entry(std::size_t entry, std::uint64_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = (hash & ~LOW_HALF) | (entry + 1);
}

void Corpus::index_all() {
  std::size_t size = 1024;
  while (size < 2 * merged_.size + 2) size *= 2;
  slots_.assign(size, 0);
  for (std::size_t i = 0; i < merged_.size; ++i) index_entry(i, hashes_[i]);
}

void Corpus::add(const Dictionary& dictionary) {
  const bool convert = merged_.utf8 && !dictionary.utf8;
  // The words of a batch one after another, each with eight zeros past it
  // (not every dictionary keeps them so); placed once the batch is whole,
  // as the string may move while it grows.
  std::vector<std::size_t> copied_at;
  std::string word;
  for (std::size_t from = 0; from < dictionary.size; from += BATCH) {
    const std::size_t count = dictionary.size - from < BATCH ? dictionary.size - from : BATCH;
    batch_.clear();
    batch_words_.clear();
    copied_at.clear();
    for (std::size_t i = from; i < from + count; ++i) {
      std::string_view stored = dictionary.words[i];
      if (convert) {
        windows_1251_to_utf8(stored, word);
        stored = word;
      }
      copied_at.push_back(batch_words_.size());
      batch_words_.append(stored).append(8, '\0');
      batch_.push_back({nullptr, stored.size(), dictionary.counts[i], dictionary.ranges != nullptr ? dictionary.ranges[i] : 1});
    }
    for (std::size_t k = 0; k < count; ++k) batch_[k].word = batch_words_.data() + copied_at[k];
    add_entries(batch_.data(), batch_.size());
  }
}

void Corpus::take(ReadBatch& batch) {
  batch.place_copies();
  add_entries(batch.entries.data(), batch.entries.size(), batch.hashes.empty() ? nullptr : batch.hashes.data());
  batch.clear();
}

void Corpus::add_entries(const ReadEntry* entries, std::size_t count, const std::uint64_t* hashes,
                         const std::uint64_t* sequences, std::vector<std::uint64_t>* firsts) {
  if (hashes == nullptr) {
    batch_hashes_.resize(count);
    for (std::size_t i = 0; i < count; ++i) batch_hashes_[i] = hash_of(entries[i], key_);
    hashes = batch_hashes_.data();
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i + SLOT_AHEAD < count) look_ahead(hashes[i + SLOT_AHEAD], 0);
    if (i + ENTRY_AHEAD < count) look_ahead(hashes[i + ENTRY_AHEAD], 1);
    if (i + WORD_AHEAD < count) look_ahead(hashes[i + WORD_AHEAD], 2);
    if (add_one(entries[i], hashes[i]) && firsts != nullptr) firsts->push_back(sequences[i]);
  }
}

// True when the entry is a new word.
bool Corpus::add_one(const ReadEntry& entry, std::uint64_t hash) {
  Dictionary& d = merged_;
  if (d.size >= LOW_HALF - 1) throw std::bad_alloc();
  const std::size_t found = find(entry, hash);
  if (found != SIZE_MAX) {
    d.counts[found] = sum_of(d.counts[found], entry.count);
    d.ranges[found] = sum_of(d.ranges[found], entry.range);
    return false;
  }
  if (d.size == d.capacity) {
    const std::size_t capacity = d.capacity < Dictionary::GROWTH_STEP ? Dictionary::GROWTH_STEP : 2 * d.capacity;
    d.words = grown(d.words, d.capacity, capacity);
    d.counts = grown(d.counts, d.capacity, capacity);
    d.ranges = grown(d.ranges, d.capacity, capacity);
    d.capacity = capacity;
  }
  hashes_.push_back(hash);
  // Kept as a build keeps its words, zeros up to a whole eight.
  auto* stored = static_cast<char*>(std::calloc(stored_size_of(entry.length), 1));
  if (stored == nullptr) throw std::bad_alloc();
  std::memcpy(stored, entry.word, entry.length);
  d.words[d.size] = stored;
  d.counts[d.size] = entry.count;
  d.ranges[d.size] = entry.range;
  ++d.size;
  if (slots_.empty() || 2 * d.size > slots_.size()) {
    index_all();
  } else {
    index_entry(d.size - 1, hash);
  }
  return true;
}

void Corpus::become_utf8() {
  if (merged_.utf8) return;
  convert_to_utf8(merged_);
  for (std::size_t i = 0; i < merged_.size; ++i) {
    hashes_[i] = hash_of(merged_.words[i], std::strlen(merged_.words[i]), key_);
  }
  if (!slots_.empty()) index_all();
}

void convert_to_utf8(Dictionary& d) {
  if (d.utf8) return;
  std::string converted;
  for (std::size_t i = 0; i < d.size; ++i) {
    // A word of ASCII alone is the same in both.
    const char* word = d.words[i];
    while (*word != '\0' && static_cast<unsigned char>(*word) < 0x80) ++word;
    if (*word == '\0') continue;
    windows_1251_to_utf8(d.words[i], converted);
    auto* stored = static_cast<char*>(std::calloc(stored_size_of(converted.size()), 1));
    if (stored == nullptr) throw std::bad_alloc();
    std::memcpy(stored, converted.data(), converted.size());
    std::free(d.words[i]);
    d.words[i] = stored;
  }
  d.utf8 = true;
}

void count_as_one_text(Dictionary& d) {
  if (d.ranges != nullptr) return;
  d.ranges = grown<std::int64_t>(nullptr, 0, d.capacity > 0 ? d.capacity : 1);
  for (std::size_t i = 0; i < d.size; ++i) d.ranges[i] = 1;
}

Dictionary Corpus::take() {
  slots_.clear();
  hashes_.clear();
  Dictionary& d = merged_;
  // A corpus of no words still holds its arrays, as a build of a text without any does.
  if (d.words == nullptr) {
    d.words = grown<char*>(nullptr, 0, Dictionary::GROWTH_STEP);
    d.counts = grown<std::int64_t>(nullptr, 0, Dictionary::GROWTH_STEP);
    d.ranges = grown<std::int64_t>(nullptr, 0, Dictionary::GROWTH_STEP);
    d.capacity = Dictionary::GROWTH_STEP;
  }
  const bool utf8 = d.utf8;
  Dictionary taken = std::move(d);
  taken.utf8 = utf8;
  merged_.utf8 = utf8;
  return taken;
}
