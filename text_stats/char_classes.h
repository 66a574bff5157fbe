// The character classes on which all text analysis rests. The end of a text
// closes a word or sentence still open there, so it is counted.
#pragma once

#include <array>

using ByteTable = std::array<bool, 256>;

constexpr ByteTable make_byte_table(const char* members) {
  ByteTable table{};
  for (const char* p = members; *p != '\0'; ++p) table[static_cast<unsigned char>(*p)] = true;
  return table;
}

/// Bytes that separate words: tab, line end, blank and ! ( ) , . / : ; ? [ \ ] { }.
/// Every other byte, CR and bytes 128 to 255 among them, belongs to a word.
inline constexpr ByteTable WORD_SEPARATORS = make_byte_table("\t\n !(),./:;?[\\]{}");

/// Bytes that end a sentence: . ! ? and the colon.
inline constexpr ByteTable SENTENCE_ENDS = make_byte_table(".!?:");
