// Folding words to lower case, in the two encodings the program knows.
//
// Windows-1251: A-Z, and the Cyrillic capitals 0xC0-0xDF (А-Я) to 0xE0-0xFF.
// UTF-8: A-Z, and the Cyrillic capitals U+0410-U+042F (D0 90 to D0 AF) to
// U+0430-U+044F (D0 B0 to D1 8F); nothing else, as Ё stays Ё in both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum Encoding {
  ENCODING_WINDOWS_1251 = 0,
  ENCODING_UTF8 = 1,
};

/// Folds one byte to lower case: A-Z, and the Windows-1251 capitals 0xC0-0xDF.
constexpr unsigned char fold_byte(unsigned char c) {
  return ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) ? static_cast<unsigned char>(c + 0x20) : c;
}

/// Folds a piece of text to lower case into `folded`, sixteen bytes at a
/// time where the processor can. In UTF-8 a capital whose two bytes are both
/// in the piece is folded; a lead byte at the end of the piece is left as it
/// is (its word goes on past the piece and is folded whole later).
void fold_piece(const unsigned char* text, std::size_t size, unsigned char* folded, Encoding encoding);

/// Folds the Cyrillic capitals of a whole UTF-8 word, whose A-Z are folded
/// already, in place; the length stays the same.
void fold_utf8_capitals(unsigned char* word, std::size_t length);

/// One look-up per byte says what it folds to, whether it ends a word, and
/// whether it is a zero byte, which cuts the word short. The UTF-8 table
/// folds A-Z alone: a capital's second byte says which it is.
inline constexpr std::uint16_t ENDS_WORD = 0x100;
inline constexpr std::uint16_t ZERO_BYTE = 0x200;
extern const std::array<std::uint16_t, 256> WORD_BYTES_WINDOWS_1251;
extern const std::array<std::uint16_t, 256> WORD_BYTES_UTF8;
