// The builder's fast way through a text: a piece at a time, every word that
// lies whole in it folded, hashed and compared eight bytes at a time.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dictionary/builder.h"
#include "dictionary/word_hash.h"

// Words are found from the separator masks of the piece: a word starts at a
// byte outside the class whose previous byte is in it, and ends at the next
// byte in it. The piece is folded at once, and every word lying whole in it
// is hashed and compared from there, eight bytes at a time. Those words are
// all found and hashed first, then counted (count_whole_words). A word that
// goes on past the piece goes byte by byte through the scratch buffer.
//
// The whole words lie between the separators that end the scratch buffer's
// word and start the last word, so they are checked for UTF-8 together.
bool Builder::add_piece(const unsigned char* text, std::size_t size) {
  std::uint64_t* const masks = masks_for(text);
  mark_members(separators_, text, size, masks);
  fold_latin_piece(text, size, folded_);
  std::size_t at = 0;
  if (length_ > 0) {
    at = next_with_bit(masks, 0, size, true);
    if (!append(text, at)) return false;
    if (at == size) return true;
    if (!end_word()) return false;
  }
  const bool zero_free = std::memchr(text + at, 0, size - at) == nullptr;
  const std::size_t last_start = find_whole_words(masks, at, size, zero_free);
  const Utf8Counts whole = count_utf8(text + at, last_start - at);
  sequences_.well_formed += whole.well_formed;
  sequences_.ill_formed += whole.ill_formed;
  if (!count_whole_words()) return false;
  // A word that reaches the end of the piece may go on in the next.
  return last_start == size || append(text + last_start, size - last_start);
}

std::uint64_t* Builder::masks_for(const unsigned char* text) {
  const std::uintptr_t apart =
      (reinterpret_cast<std::uintptr_t>(text) + PAGE / 2 - reinterpret_cast<std::uintptr_t>(mask_room_)) % PAGE;
  return reinterpret_cast<std::uint64_t*>(mask_room_ + (apart & ~std::uintptr_t{7}));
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
      const std::uint32_t hash = hash_word(folded_ + start, length, table_.index.key);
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
  const Dictionary& d = table_.dictionary;
  const WordIndex& index = table_.index;
  auto slot_of = [this, &index](std::size_t i) -> const WordIndex::Slot& {
    return index.slots[whole_[i].hash & index.mask];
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
