// What the Unicode Character Database says of single characters, as far as
// the reader's word rule (--letters) needs it: which are letters, and their
// simple lower-case mapping. The table is made at build time from
// UnicodeData.txt (letters/make_letter_table.cc).
#pragma once

#include <cstdint>

/// True for a letter or a combining mark: the general categories L and M.
bool is_unicode_letter(char32_t c);

/// The simple lower-case mapping of `c` (one code point to one); `c` itself
/// when it has none, or is no code point.
char32_t simple_lower_case(char32_t c);

/// The characters below U+0800, one or two bytes in UTF-8, which most words
/// of European scripts are made of, looked up at once. A small form may lie
/// above them (U+023A's is U+2C65), and take three bytes where its capital
/// took two.
struct SmallLetters {
  bool letter[0x800];
  char32_t lower[0x800];
};
const SmallLetters& small_letters();
