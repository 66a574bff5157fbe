#include "dictionary/word_index.h"

#include <cstring>

#include "dictionary/word_hash.h"

bool WordIndex::create() {
  slots = static_cast<Slot*>(std::calloc(INITIAL_SLOTS, sizeof(Slot)));
  if (slots == nullptr) return false;
  mask = INITIAL_SLOTS - 1;
  return true;
}

bool WordIndex::make_room(std::size_t entries, const Dictionary& d) {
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

bool WordIndex::clear_for(std::size_t entries) {
  if (entries > MAX_ENTRIES) return false;
  std::size_t count = INITIAL_SLOTS;
  while (entries * 4 > count * 3) count *= 2;
  std::free(slots);
  slots = static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
  mask = slots == nullptr ? 0 : count - 1;
  return slots != nullptr;
}
