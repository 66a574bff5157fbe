#include "corpus/corpus.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dictionary/windows_1251.h"
#include "dictionary/word_hash.h"

namespace {

template <typename T>
T* grown(T* block, std::size_t old_capacity, std::size_t capacity) {
  auto* bigger = static_cast<T*>(std::realloc(block, capacity * sizeof(T)));
  if (bigger == nullptr) throw std::bad_alloc();
  std::memset(static_cast<void*>(bigger + old_capacity), 0, (capacity - old_capacity) * sizeof(T));
  return bigger;
}

std::uint64_t hash_of(std::string_view word) {
  // FNV-1a, its high half kept beside the entry and its low half the slot.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return hash ^ (hash >> 29);
}

constexpr std::uint64_t LOW_HALF = 0xFFFFFFFFu;

}  // namespace

std::size_t Corpus::find(std::string_view word, std::uint64_t hash) const {
  if (slots_.empty()) return SIZE_MAX;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) return SIZE_MAX;
    if ((slot >> 32) != (hash >> 32)) continue;
    const std::size_t entry = (slot & LOW_HALF) - 1;
    if (std::string_view(merged_.words[entry]) == word) return entry;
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
  for (std::size_t i = 0; i < merged_.size; ++i) index_entry(i, hash_of(merged_.words[i]));
}

void windows_1251_to_utf8(std::string_view word, std::string& out) {
  out.clear();
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || byte == 0x98) {
      out.push_back(c);
    } else {
      char encoded[4];
      out.append(encoded, encode_utf8(windows_1251_code_point(byte), encoded));
    }
  }
}

void Corpus::add(const Dictionary& dictionary) {
  const bool convert = merged_.utf8 && !dictionary.utf8;
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    std::string_view word = dictionary.words[i];
    if (convert) {
      windows_1251_to_utf8(word, converted_);
      word = converted_;
    }
    add_entry(word, dictionary.counts[i], dictionary.ranges != nullptr ? dictionary.ranges[i] : 1);
  }
}

void Corpus::add_entry(std::string_view word, std::int64_t count, std::int64_t range) {
  Dictionary& d = merged_;
  if (d.size >= LOW_HALF - 1) throw std::bad_alloc();
  const std::uint64_t hash = hash_of(word);
  const std::size_t found = find(word, hash);
  if (found != SIZE_MAX) {
    d.counts[found] = sum_of(d.counts[found], count);
    d.ranges[found] = sum_of(d.ranges[found], range);
    return;
  }
  if (d.size == d.capacity) {
    const std::size_t capacity = d.capacity < Dictionary::GROWTH_STEP ? Dictionary::GROWTH_STEP : 2 * d.capacity;
    d.words = grown(d.words, d.capacity, capacity);
    d.counts = grown(d.counts, d.capacity, capacity);
    d.ranges = grown(d.ranges, d.capacity, capacity);
    d.capacity = capacity;
  }
  // Kept as a build keeps its words, zeros up to a whole eight.
  auto* stored = static_cast<char*>(std::calloc(stored_size_of(word.size()), 1));
  if (stored == nullptr) throw std::bad_alloc();
  std::memcpy(stored, word.data(), word.size());
  d.words[d.size] = stored;
  d.counts[d.size] = count;
  d.ranges[d.size] = range;
  if (slots_.empty() || 2 * (d.size + 1) > slots_.size()) {
    ++d.size;
    index_all();
    return;
  }
  index_entry(d.size, hash);
  ++d.size;
}

void Corpus::become_utf8() {
  if (merged_.utf8) return;
  convert_to_utf8(merged_);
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
