// The builder's fast way through a text: a piece at a time, every word that
// lies whole in it folded, hashed and compared eight bytes at a time.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dictionary/builder.h"
#include "dictionary/wide_math.h"
#include "dictionary/word_hash.h"

// Words are found from the separator masks of the piece: a word starts at a
// byte outside the class whose previous byte is in it, and ends at the next
// byte in it. The piece is folded at once, and every word lying whole in it
// is hashed and compared from there, eight bytes at a time. Those words are
// all found and hashed first, then counted (count_whole_words). A word that
// goes on past the piece goes byte by byte through the scratch buffer.
//
// The whole words lie between the separators that end the scratch buffer's
// word and start the last word, so they are checked for UTF-8 together,
// before the piece is folded: the first of them with a byte from 0x80 up
// may choose the folding.
bool Builder::add_piece(const unsigned char* text, std::size_t size) {
  std::uint64_t* const masks = masks_for(text);
  mark_members(separators_, text, size, masks);
  std::size_t at = 0;
  if (length_ > 0) {
    at = next_with_bit(masks, 0, size, true);
    if (!append(text, at)) return false;
    if (at == size) return true;
    if (!end_word()) return false;
  }
  const std::size_t last_start = last_word_start(masks, at, size);
  const Utf8Counts whole = count_utf8(text + at, last_start - at);
  well_formed_ += whole.well_formed;
  ill_formed_ += whole.ill_formed;
  if (folding_ == FOLD_LATIN && whole.well_formed + whole.ill_formed > 0) choose_folding();
  fold_piece(folding_, text, size, folded_, changed_);
  const bool zero_free = std::memchr(text + at, 0, size - at) == nullptr;
  // A text that has had no byte from 0x80 up in a word takes the loops
  // without spellings.
  if (folding_ == FOLD_LATIN) {
    find_whole_words<false>(masks, at, last_start, zero_free);
    if (!count_whole_words<false>()) return false;
  } else {
    find_whole_words<true>(masks, at, last_start, zero_free);
    if (!count_whole_words<true>()) return false;
  }
  // A word that reaches the end of the piece may go on in the next.
  return last_start == size || append(text + last_start, size - last_start);
}

// Where the word that reaches the end of the piece starts: right after the
// last separator from `from` on, `size` when the piece ends with one.
std::size_t Builder::last_word_start(const std::uint64_t* masks, std::size_t from, std::size_t size) {
  for (std::size_t k = (size - 1) / 64 + 1; k-- > from / 64;) {
    std::uint64_t separators = masks[k];
    if (k == (size - 1) / 64 && size % 64 != 0) separators &= (std::uint64_t{1} << (size % 64)) - 1;
    if (k == from / 64) separators &= ~std::uint64_t{0} << (from % 64);
    if (separators != 0) return k * 64 + 64 - static_cast<std::size_t>(std::countl_zero(separators));
  }
  return from;
}

std::uint64_t* Builder::masks_for(const unsigned char* text) {
  const std::uintptr_t apart =
      (reinterpret_cast<std::uintptr_t>(text) + PAGE / 2 - reinterpret_cast<std::uintptr_t>(mask_room_)) % PAGE;
  return reinterpret_cast<std::uint64_t*>(mask_room_ + (apart & ~std::uintptr_t{7}));
}

// The 64 bits of `mask` from bit `from` on; the mask has a word of room
// past the bits asked for.
static std::uint64_t bits_from(const std::uint64_t* mask, std::size_t from) {
  return bits_of_pair(mask[from / 64], mask[from / 64 + 1], static_cast<unsigned>(from % 64));
}

// The lowest `n` bits, n from 0 to 64.
static std::uint64_t low_bits(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// Fills whole_ with the words that lie whole in the piece from `from` to
// `end`, where the word that reaches the end of the piece starts.
//
// A word's spelling is told from the bytes its folding changed. Where all
// that changed in 64 bytes are first letters of words starting there (for
// a UTF-8 capital, its second byte, one after the start), a word lying in
// them has its first letter alone folded or nothing; only other words are
// looked at byte by byte.
template <bool FOLDS>
void Builder::find_whole_words(const std::uint64_t* masks, std::size_t from, std::size_t end, bool zero_free) {
  whole_count_ = 0;
  const std::size_t first_letter = folding_ == FOLD_UTF8 ? 1 : 0;
  for (std::size_t k = from / 64; k * 64 < end; ++k) {
    const std::uint64_t separators = masks[k];
    const std::uint64_t before = k == 0 ? 1 : masks[k - 1] >> 63;  // the byte before is a separator
    std::uint64_t starts = ~separators & ((separators << 1) | before);
    if (k == from / 64) starts &= ~std::uint64_t{0} << (from % 64);
    const std::uint64_t changed = FOLDS ? changed_[k] : 0;
    const bool first_letters_alone = (changed & ~(starts << first_letter)) == 0;
    while (starts != 0) {
      const std::size_t offset = static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      const std::size_t start = k * 64 + offset;
      if (start >= end) return;
      const std::uint64_t ends = separators & (~std::uint64_t{0} << offset);
      const std::size_t stop = ends != 0 ? k * 64 + static_cast<std::size_t>(std::countr_zero(ends))
                                         : next_with_bit(masks, (k + 1) * 64, end, true);
      // Words are zero-terminated strings, so a word is kept and compared
      // only up to a zero byte in it; a word of one zero byte is the empty entry.
      std::size_t length = stop - start;
      if (!zero_free) {
        const void* zero = std::memchr(folded_ + start, 0, length);
        if (zero != nullptr) length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - (folded_ + start));
      }
      const std::uint32_t hash = hash_word(folded_ + start, length, index_.key);
      SpellingKind kind = OWN_SPELLING;
      if constexpr (FOLDS) {
        if (ends != 0 && first_letters_alone) {
          kind = static_cast<SpellingKind>((changed >> (offset + first_letter)) & (length > first_letter ? 1 : 0));
        } else {
          kind = word_kind(start, length);
        }
      }
      whole_[whole_count_++] = {static_cast<std::uint32_t>(start), static_cast<std::uint16_t>(stop - start),
                                static_cast<std::uint16_t>(length), hash, kind};
    }
  }
}

// Counts the words that find_whole_words found, in the order of the text.
// Each look-up of a large vocabulary would wait for memory three times: for
// the word's slot, then for its entry's count and stored word, then for the
// stored word's bytes. So a few words ahead the slot is fetched into the
// cache; nearer, the entry that the slot names; nearer still, the stored
// word. These are only guesses (a slot may name another word, or a new word
// may come in between); the look-up itself decides.
template <bool FOLDS>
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
    if (!count_word(folded_ + word.start, word.length, word.hash, word.kind)) return false;
    if constexpr (FOLDS) {
      if (spelling_to_note(word.kind) && !note_whole_word(word)) return false;
    }
  }
  return true;
}

// The marks of a word of the piece, 64 bits to a word of `marks`.
std::size_t Builder::marks_of(std::size_t start, std::size_t length, std::uint64_t* marks) const {
  const std::size_t words = (length + 63) / 64;
  for (std::size_t i = 0; i < words; ++i) marks[i] = bits_from(changed_, start + 64 * i) & low_bits(length - 64 * i);
  return words;
}

// The spelling kind of a word of the piece, from its marks.
SpellingKind Builder::word_kind(std::size_t start, std::size_t length) const {
  if (length <= 64) {
    const std::uint64_t marks = bits_from(changed_, start) & low_bits(length);
    return SpellingLog::kind_of(&marks, 1, folding_);
  }
  std::uint64_t marks[PIECE / 64 + 1];
  const std::size_t words = marks_of(start, length, marks);
  return SpellingLog::kind_of(marks, words, folding_);
}

bool Builder::note_whole_word(const WholeWord& word) {
  std::uint64_t marks[PIECE / 64 + 1];
  const std::size_t words = marks_of(word.start, word.length, marks);
  return log_.note(dictionary_.counts[last_entry_], last_entry_, word.kind, marks, words, folding_) ||
         fail(BUILD_NO_MEMORY_WORDS_GROWTH);
}
