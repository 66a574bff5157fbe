#include "dictionary/dictionary.h"

#include <cstdlib>
#include <utility>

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
