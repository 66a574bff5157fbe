/*
 * Merges the words of several tables into one dictionary, kept in the order they were first taken.
 * An open-addressed index finds each word's place in words_, and places_ remembers that place for
 * every table entry. finish() then adds the counts by place, with no further hashing. The calls to
 * take() must follow the text's order and all come before finish().
 */
#include "letters/words_in_order.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host.h"

WordsInOrder::WordsInOrder() : key_(WordHashKey::from_seed(random_seed())), slots_(1024, 0) {}

// Doubles the slots, so that a quarter of them at least stays empty.
void WordsInOrder::grow() {
  // The size stays a power of two, so that size - 1 works as a mask.
  std::vector<std::uint32_t> larger(slots_.size() * 2, 0);
  const std::size_t mask = larger.size() - 1;
  for (std::size_t w = 0; w < words_.size(); ++w) {
    // The gathered words are distinct and keep their hash, so they are placed again without
    // reading their bytes.
    std::size_t at = words_[w].hash & mask;
    while (larger[at] != 0) at = (at + 1) & mask;
    larger[at] = static_cast<std::uint32_t>(w + 1);
  }
  slots_.swap(larger);
}

void WordsInOrder::take(std::size_t table, std::size_t begin, const std::vector<const char*>& words) {
  if (places_.size() <= table) places_.resize(table + 1);
  std::vector<std::uint32_t>& places = places_[table];
  if (places.size() < begin + words.size()) places.resize(begin + words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const char* bytes = words[i];
    const std::size_t length = std::strlen(bytes);
    const std::uint32_t hash = hash_word(reinterpret_cast<const unsigned char*>(bytes), length, key_);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    for (; slots_[at] != 0; at = (at + 1) & mask) {
      // Compares with the bytes of an earlier table's word, held by pointer only, so those must
      // stay in place until finish().
      const Word& known = words_[slots_[at] - 1];
      if (known.hash == hash && known.length == length && std::memcmp(known.bytes, bytes, length) == 0) break;
    }
    if (slots_[at] == 0) {
      words_.push_back({bytes, static_cast<std::uint32_t>(length), hash, static_cast<std::uint32_t>(table), begin + i});
      slots_[at] = static_cast<std::uint32_t>(words_.size());
      places[begin + i] = slots_[at] - 1;
      // Probing stops only at a free slot, so some must remain: of 1024 slots, the 769th word
      // brings 2048. The place is read above, before growing moves the slots.
      if (words_.size() * 4 > slots_.size() * 3) grow();
    } else {
      places[begin + i] = slots_[at] - 1;
    }
  }
}

BuildStatus WordsInOrder::finish(const std::vector<PartTable*>& tables, bool utf8, unsigned threads,
                                 Dictionary& result) {
  release_dictionary(result);
  const std::size_t size = words_.size();
  const std::size_t capacity =
      std::max<std::size_t>(1, (size + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP) *
      Dictionary::GROWTH_STEP;
  auto* words = static_cast<char**>(std::malloc(capacity * sizeof(char*)));
  auto* counts = static_cast<std::int64_t*>(std::calloc(capacity, sizeof(std::int64_t)));
  if (words == nullptr || counts == nullptr) {
    std::free(words);
    std::free(counts);
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  // Each word moves from the table where it came first.
  for (std::size_t w = 0; w < size; ++w) {
    words[w] = tables[words_[w].table]->entries.words[words_[w].entry];
    // Nulled so that releasing the table below doesn't free a word the result now owns.
    tables[words_[w].table]->entries.words[words_[w].entry] = nullptr;
  }
  for (std::size_t t = 0; t < tables.size() && t < places_.size(); ++t) {
    const Dictionary& entries = tables[t]->entries;
    // Reads a place for every entry, so each must have been taken.
    for (std::size_t e = 0; e < entries.size; ++e) counts[places_[t][e]] += entries.counts[e];
  }
  // What is left in the tables goes back, each on a thread.
  run_all(std::min<std::size_t>(std::max(threads, 1u), tables.size()), [&](std::size_t k) {
    const std::size_t step = std::min<std::size_t>(std::max(threads, 1u), tables.size());
    // With 2 threads and 5 tables, one releases 0, 2 and 4, the other 1 and 3.
    for (std::size_t t = k; t < tables.size(); t += step) release_dictionary(tables[t]->entries);
  });
  result.words = words;
  result.counts = counts;
  result.size = size;
  result.capacity = capacity;
  result.utf8 = utf8;
  return BUILD_DONE;
}
