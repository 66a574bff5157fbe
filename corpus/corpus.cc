#include "corpus/corpus.h"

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

}  // namespace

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
  const auto found = index_.find(word);
  if (found != index_.end()) {
    d.counts[found->second] = sum_of(d.counts[found->second], count);
    d.ranges[found->second] = sum_of(d.ranges[found->second], range);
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
  index_.emplace(std::string_view(stored, word.size()), d.size);
  d.words[d.size] = stored;
  d.counts[d.size] = count;
  d.ranges[d.size] = range;
  ++d.size;
}

void Corpus::become_utf8() {
  Dictionary& d = merged_;
  if (d.utf8) return;
  d.utf8 = true;
  index_.clear();
  // No two words of Windows-1251 texts are one in UTF-8: the entries stay as they are.
  for (std::size_t i = 0; i < d.size; ++i) {
    windows_1251_to_utf8(d.words[i], converted_);
    auto* stored = static_cast<char*>(std::calloc(stored_size_of(converted_.size()), 1));
    if (stored == nullptr) throw std::bad_alloc();
    std::memcpy(stored, converted_.data(), converted_.size());
    std::free(d.words[i]);
    d.words[i] = stored;
    index_.emplace(std::string_view(stored, converted_.size()), i);
  }
}

Dictionary Corpus::take() {
  index_.clear();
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
