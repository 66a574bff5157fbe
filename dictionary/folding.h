// Folding words to lower case. A-Z fold alike in a UTF-8 and a Windows-1251
// text; the rest differs:
//   - UTF-8: the capitals А-Я, U+0410-U+042F, to а-я. Every D0 followed by
//     90-AF is such a capital: D0 is never a continuation byte, and D0
//     followed by one is always a well-formed sequence, so the folding is
//     right even among ill-formed bytes, which it leaves as they are.
//   - Windows-1251: the capitals 0xC0-0xDF (А-Я) to 0xE0-0xFF.
// Where a folding changes more than A-Z, it marks the bytes it changed, one
// bit a byte (for a UTF-8 capital, its second byte), so that the word as it
// came, with A-Z folded, can be had back from the folded word and its marks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum WordFolding {
  FOLD_LATIN,         // A-Z alone
  FOLD_UTF8,
  FOLD_WINDOWS_1251,
};

/// Folds one byte as Windows-1251: A-Z, and the capitals 0xC0-0xDF.
constexpr unsigned char fold_byte(unsigned char c) {
  return ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) ? static_cast<unsigned char>(c + 0x20) : c;
}

/// Folds a piece of text into `folded`, 64 bytes at a time where the
/// processor can. Unless the folding is FOLD_LATIN, it sets bit i % 64 of
/// changed[i / 64] when byte i changed in more than A-Z, and clears it
/// otherwise; `changed` has room for (size + 63) / 64 words. A UTF-8 capital
/// cut by the piece's edge is left as it is: no word the piece holds whole
/// reaches the edge.
void fold_piece(WordFolding folding, const unsigned char* text, std::size_t size, unsigned char* folded,
                std::uint64_t* changed);

/// Folds a word, as it came with A-Z folded, in place, as fold_piece does,
/// marking into `changed` (room for (length + 63) / 64 words).
void fold_word(WordFolding folding, unsigned char* word, std::size_t length, std::uint64_t* changed);

/// Gives a word folded by fold_word or fold_piece back the capitals that
/// `changed` marks: the word as it came, with A-Z folded.
void unfold_word(WordFolding folding, unsigned char* word, std::size_t length, const std::uint64_t* changed);

/// One look-up per byte says what it is with A-Z folded (and nothing else),
/// whether it ends a word, and whether it is a zero byte, which cuts the word
/// short.
inline constexpr std::uint16_t ENDS_WORD = 0x100;
inline constexpr std::uint16_t ZERO_BYTE = 0x200;
extern const std::array<std::uint16_t, 256> WORD_BYTES_LATIN;
