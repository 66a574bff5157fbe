// Folding words to lower case: A-Z while they are read, since a UTF-8 and a
// Windows-1251 text fold them alike; the rest once the text has ended and
// its encoding is known (dictionary/utf8.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// Folds one byte to lower case: A-Z, and the Windows-1251 capitals 0xC0-0xDF.
constexpr unsigned char fold_byte(unsigned char c) {
  return ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) ? static_cast<unsigned char>(c + 0x20) : c;
}

/// Folds A-Z of a piece of text into `folded`, sixteen bytes at a time where
/// the processor can.
void fold_latin_piece(const unsigned char* text, std::size_t size, unsigned char* folded);

/// One look-up per byte says what it is with A-Z folded (and nothing else),
/// whether it ends a word, and whether it is a zero byte, which cuts the word
/// short.
inline constexpr std::uint16_t ENDS_WORD = 0x100;
inline constexpr std::uint16_t ZERO_BYTE = 0x200;
extern const std::array<std::uint16_t, 256> WORD_BYTES_LATIN;
