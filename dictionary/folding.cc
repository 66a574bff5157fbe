#include "dictionary/folding.h"

#include "dictionary/dictionary.h"
#include "dictionary/word_hash.h"
#include "text_stats/char_classes.h"

namespace {

constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t TOP = 0x8080808080808080ULL;
constexpr std::uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7FULL;

// The top bit of every byte that is A to Z (its low seven bits from 0x41 to
// 0x5A with the top bit clear).
std::uint64_t latin_capitals(std::uint64_t v) {
  const std::uint64_t seven = v & ~TOP;
  const std::uint64_t from_a = seven + ONES * (0x80 - 'A');     // top bit: at least 'A'
  const std::uint64_t past_z = seven + ONES * (0x80 - 'Z' - 1); // top bit: beyond 'Z'
  return from_a & ~past_z & ~v & TOP;
}

// Folds eight bytes at once, as fold_byte folds one: A to Z, and 0xC0 to 0xDF
// (the top three bits 110), get 0x20 added.
std::uint64_t fold_8_windows_1251(std::uint64_t v) {
  const std::uint64_t cyrillic = v & (v << 1) & ~(v << 2) & TOP;
  return v + ((latin_capitals(v) | cyrillic) >> 2);
}

std::uint64_t fold_8_latin(std::uint64_t v) { return v + (latin_capitals(v) >> 2); }

// The top bit of every byte of `v` that is zero, and of no other.
std::uint64_t zero_bytes(std::uint64_t v) { return ~(((v & LOW_SEVEN) + LOW_SEVEN) | v | LOW_SEVEN); }

// Folds the UTF-8 capitals among eight bytes, given the eight bytes that
// follow each by one. А-П (D0 90-9F) take 0x20 on their second byte; Р-Я
// (D0 A0-AF) become D1 with 0x20 off their second byte. A second byte that
// falls in the next eight comes back in `carry`, to be added to them.
std::uint64_t fold_utf8_capitals_8(std::uint64_t v, std::uint64_t next, std::uint64_t* carry) {
  const std::uint64_t leads = zero_bytes(v ^ (ONES * 0xD0));
  const std::uint64_t high_half = next & (ONES * 0xF0);
  const std::uint64_t first_half = leads & zero_bytes(high_half ^ (ONES * 0x90));   // А-П
  const std::uint64_t second_half = leads & zero_bytes(high_half ^ (ONES * 0xA0));  // Р-Я
  std::uint64_t folded = v + *carry + (second_half >> 7);
  folded += (first_half >> 7) << 13;   // 0x20 on the byte after
  folded -= (second_half >> 7) << 13;
  *carry = ((first_half >> 63) - (second_half >> 63)) * 0x20;
  return folded;
}

constexpr std::array<std::uint16_t, 256> make_word_bytes(Encoding encoding) {
  std::array<std::uint16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    table[b] = encoding == ENCODING_WINDOWS_1251 ? fold_byte(byte) : (b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    if (WORD_SEPARATORS[b]) table[b] |= ENDS_WORD;
  }
  table[0] |= ZERO_BYTE;
  return table;
}

}  // namespace

const std::array<std::uint16_t, 256> WORD_BYTES_WINDOWS_1251 = make_word_bytes(ENCODING_WINDOWS_1251);
const std::array<std::uint16_t, 256> WORD_BYTES_UTF8 = make_word_bytes(ENCODING_UTF8);

// The last eight bytes may reach past the piece, into its room after it; a
// capital's lead byte there is no word's, and what it does stays there.
void fold_piece(const unsigned char* text, std::size_t size, unsigned char* folded, Encoding encoding) {
  std::size_t i = 0;
  if (encoding == ENCODING_WINDOWS_1251) {
    for (; i + 8 <= size; i += 8) store_8(folded + i, fold_8_windows_1251(load_8(text + i)));
    for (; i < size; ++i) folded[i] = static_cast<unsigned char>(WORD_BYTES_WINDOWS_1251[text[i]]);
    return;
  }
  for (; i + 8 <= size; i += 8) store_8(folded + i, fold_8_latin(load_8(text + i)));
  for (; i < size; ++i) folded[i] = static_cast<unsigned char>(WORD_BYTES_UTF8[text[i]]);
  folded[size] = 0;
  std::uint64_t carry = 0;
  for (i = 0; i < size; i += 8) store_8(folded + i, fold_utf8_capitals_8(load_8(folded + i), load_8(folded + i + 1), &carry));
}

void fold_utf8_capitals(unsigned char* word, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (word[i] != 0xD0) continue;
    if (word[i + 1] >= 0x90 && word[i + 1] <= 0x9F) {
      word[i + 1] = static_cast<unsigned char>(word[i + 1] + 0x20);
    } else if (word[i + 1] >= 0xA0 && word[i + 1] <= 0xAF) {
      word[i] = 0xD1;
      word[i + 1] = static_cast<unsigned char>(word[i + 1] - 0x20);
    }
    ++i;
  }
}
