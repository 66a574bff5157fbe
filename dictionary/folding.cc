/*
 * Folds A-Z to lower case and leaves other bytes alone, by a table whose entries also carry the
 * word-end and zero-byte flags, with whole groups of sixteen bytes done by SSE2 where it is built
 * in.
 */
#include "dictionary/folding.h"

#include "text_stats/char_classes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::array<std::uint16_t, 256> make_word_bytes() {
  std::array<std::uint16_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = b >= 'A' && b <= 'Z' ? b + 0x20 : b;
    if (WORD_SEPARATORS[b]) table[b] |= ENDS_WORD;
  }
  table[0] |= ZERO_BYTE;
  return table;
}

#if defined(__SSE2__)
// Sixteen bytes at a time.
void fold_latin_16(const unsigned char* text, std::size_t size, unsigned char* folded, std::size_t* done) {
  // The comparison is signed, so A-Z are shifted to the lowest values: A becomes -128 and Z -103,
  // below the limit of -102, while [ lands on the limit and @ at 127.
  const __m128i to_letters = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
  const __m128i past_letters = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i case_bit = _mm_set1_epi8(0x20);
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i latin = _mm_cmplt_epi8(_mm_add_epi8(bytes, to_letters), past_letters);
    const __m128i result = _mm_add_epi8(bytes, _mm_and_si128(latin, case_bit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded + i), result);
  }
  *done = i;
}
#endif

}  // namespace

const std::array<std::uint16_t, 256> WORD_BYTES_LATIN = make_word_bytes();

void fold_latin_piece(const unsigned char* text, std::size_t size, unsigned char* folded) {
  std::size_t i = 0;
#if defined(__SSE2__)
  fold_latin_16(text, size, folded, &i);
#endif
  // The cast drops the flags, which lie above the low eight bits.
  for (; i < size; ++i) folded[i] = static_cast<unsigned char>(WORD_BYTES_LATIN[text[i]]);
}
