// The character classes on which all text analysis rests. The end of input
// belongs to both classes, so a word or sentence still open there is counted.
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

/// Read results as the readers give them: a byte 0 to 255, or END_OF_TEXT (-1).
inline bool is_word_separator(int c) { return c < 0 || WORD_SEPARATORS[static_cast<unsigned>(c) & 0xFF]; }
inline bool is_sentence_end(int c) { return c < 0 || SENTENCE_ENDS[static_cast<unsigned>(c) & 0xFF]; }
