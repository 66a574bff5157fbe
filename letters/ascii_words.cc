#include "letters/ascii_words.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "dictionary/word_counter.h"
#include "dictionary/word_hash.h"
#include "letters/word_batch.h"

namespace {

constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t TOPS = 0x8080808080808080ULL;

// The top bit of each byte of `eight` (all below 0x80) that is a letter, and
// a digit with `digits`: each byte's range tested in its top bit, with no
// carry between bytes.
std::uint64_t letter_tops(std::uint64_t eight, bool digits) {
  const std::uint64_t small = eight | 0x20 * ONES;  // A-Z and a-z to a-z
  std::uint64_t in = (small + (0x80 - 'a') * ONES) & ~(small + (0x80 - 'z' - 1) * ONES);
  if (digits) in |= (eight + (0x80 - '0') * ONES) & ~(eight + (0x80 - '9' - 1) * ONES);
  return in & TOPS;
}

// The top bit of each byte that equals `byte`.
std::uint64_t equal_tops(std::uint64_t eight, unsigned char byte) {
  const std::uint64_t differs = (eight ^ (byte * ONES)) + 0x7F * ONES;  // top bit set where not equal
  return ~differs & TOPS;
}

// The eight top bits of `tops` as the low eight bits of a number, the first
// byte's the lowest.
unsigned gather(std::uint64_t tops) { return static_cast<unsigned>(((tops >> 7) * 0x0102040810204080ULL) >> 56); }

struct Masks {
  std::uint64_t letters;
  std::uint64_t joiners;
};

// The masks of 64 bytes at `text` (with `size` left, fewer past the text's
// end counting as no letter), their bytes folded into `out`.
Masks masks_of(const unsigned char* text, std::size_t size, bool digits, unsigned char* out) {
  Masks m{0, 0};
  for (unsigned i = 0; i < 8; ++i) {
    std::uint64_t eight = 0;
    const std::size_t at = 8 * i;
    if (at + 8 <= size) {
      eight = load_8(text + at);
    } else if (at < size) {
      unsigned char bytes[8] = {};
      std::memcpy(bytes, text + at, size - at);
      eight = load_8(bytes);
    }
    const std::uint64_t folded = eight | 0x20 * ONES;  // A-Z to a-z; 0-9, ' and - as they are
    std::memcpy(out + at, &folded, 8);
    m.letters |= std::uint64_t{gather(letter_tops(eight, digits))} << at;
    m.joiners |= std::uint64_t{gather(equal_tops(eight, '\'') | equal_tops(eight, '-'))} << at;
  }
  if (size < 64) {
    const std::uint64_t inside = size == 0 ? 0 : ~std::uint64_t{0} >> (64 - size);
    m.letters &= inside;
    m.joiners &= inside;
  }
  return m;
}

}  // namespace

bool count_ascii_words_into(const unsigned char* text, std::size_t size, bool digits, WordCounter& counter,
                            AsciiScratch& scratch) {
  // The folded bytes in whole blocks of 64, and eight readable past them.
  const std::size_t needed = (size + 63) / 64 * 64 + 8;
  if (needed > scratch.capacity) {
    scratch.bytes = std::make_unique<unsigned char[]>(needed);
    scratch.capacity = needed;
  }
  unsigned char* folded = scratch.bytes.get();
  std::memset(folded + needed - 8, 0, 8);
  WordBatch batch(counter);

  // A joiner is in a word when the bytes on both sides of it are letters;
  // the letter after a block's last byte is the next block's first.
  Masks block = masks_of(text, size, digits, folded);
  std::uint64_t letter_before = 0;  // the last byte of the block before is a letter
  bool in_word = false;
  std::size_t word_start = 0;
  for (std::size_t base = 0; base < size; base += 64) {
    const std::size_t next_at = base + 64;
    const Masks next = next_at < size ? masks_of(text + next_at, size - next_at, digits, folded + next_at)
                                      : Masks{0, 0};
    const std::uint64_t after = block.letters >> 1 | (next.letters & 1) << 63;
    const std::uint64_t before = block.letters << 1 | letter_before;
    std::uint64_t w = block.letters | (block.joiners & before & after);
    letter_before = block.letters >> 63;
    block = next;

    if (in_word) {
      // The word from the block before goes on as far as this one's first bytes.
      const std::uint64_t gaps = ~w;
      if (gaps == 0) continue;
      const unsigned run = static_cast<unsigned>(std::countr_zero(gaps));
      if (batch.take(word_start, base + run - word_start) && !batch.count(folded)) return false;
      in_word = false;
      w &= ~std::uint64_t{0} << run;
    }
    while (w != 0) {
      const unsigned start = static_cast<unsigned>(std::countr_zero(w));
      const std::uint64_t gaps = ~(w >> start);
      const unsigned run = static_cast<unsigned>(std::countr_zero(gaps));
      if (start + run >= 64) {
        in_word = true;
        word_start = base + start;
        break;
      }
      if (batch.take(base + start, run) && !batch.count(folded)) return false;
      w &= ~std::uint64_t{0} << (start + run);
    }
  }
  if (in_word && batch.take(word_start, size - word_start) && !batch.count(folded)) return false;
  return batch.count(folded);
}
