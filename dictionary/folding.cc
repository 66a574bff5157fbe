#include "dictionary/folding.h"

#include <cstring>

#include "text_stats/char_classes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

// One byte of a piece folded, knowing the bytes before and after it (0 for
// none), as the sixteen-byte loop folds them.
unsigned char fold_one(unsigned char before, unsigned char byte, unsigned char after, Encoding encoding) {
  if (encoding == ENCODING_WINDOWS_1251) return fold_byte(byte);
  if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 0x20);
  if (before == 0xD0 && byte >= 0x90 && byte <= 0x9F) return static_cast<unsigned char>(byte + 0x20);
  if (before == 0xD0 && byte >= 0xA0 && byte <= 0xAF) return static_cast<unsigned char>(byte - 0x20);
  if (byte == 0xD0 && after >= 0xA0 && after <= 0xAF) return 0xD1;
  return byte;
}

#if defined(__SSE2__)
// Sixteen bytes at a time, with the bytes before and after them: A-Z, and
// either 0xC0-0xDF (Windows-1251) or the two bytes of each UTF-8 capital.
void fold_piece_16(const unsigned char* text, std::size_t size, unsigned char* folded, Encoding encoding,
                   std::size_t* done) {
  const __m128i to_letters = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
  const __m128i past_letters = _mm_set1_epi8(static_cast<char>(-128 + 26));
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i high_half = _mm_set1_epi8(static_cast<char>(0xF0));
  std::size_t i = 0;
  for (; i + 17 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i latin = _mm_cmplt_epi8(_mm_add_epi8(bytes, to_letters), past_letters);
    __m128i result = _mm_add_epi8(bytes, _mm_and_si128(latin, case_bit));
    if (encoding == ENCODING_WINDOWS_1251) {
      const __m128i top_three = _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xE0)));
      const __m128i cyrillic = _mm_cmpeq_epi8(top_three, _mm_set1_epi8(static_cast<char>(0xC0)));
      result = _mm_add_epi8(result, _mm_and_si128(cyrillic, case_bit));
    } else {
      const __m128i lead = _mm_set1_epi8(static_cast<char>(0xD0));
      const __m128i before = i == 0 ? _mm_slli_si128(bytes, 1)
                                    : _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i - 1));
      const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
      const __m128i after_lead = _mm_cmpeq_epi8(before, lead);
      const __m128i half = _mm_and_si128(bytes, high_half);
      const __m128i first_half = _mm_and_si128(after_lead, _mm_cmpeq_epi8(half, _mm_set1_epi8(static_cast<char>(0x90))));
      const __m128i second_half = _mm_and_si128(after_lead, _mm_cmpeq_epi8(half, _mm_set1_epi8(static_cast<char>(0xA0))));
      const __m128i lead_of_second = _mm_and_si128(
          _mm_cmpeq_epi8(bytes, lead),
          _mm_cmpeq_epi8(_mm_and_si128(after, high_half), _mm_set1_epi8(static_cast<char>(0xA0))));
      result = _mm_add_epi8(result, _mm_and_si128(first_half, case_bit));
      result = _mm_sub_epi8(result, _mm_and_si128(second_half, case_bit));
      result = _mm_sub_epi8(result, lead_of_second);  // -1 where true: D0 becomes D1
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded + i), result);
  }
  *done = i;
}
#endif

}  // namespace

const std::array<std::uint16_t, 256> WORD_BYTES_WINDOWS_1251 = make_word_bytes(ENCODING_WINDOWS_1251);
const std::array<std::uint16_t, 256> WORD_BYTES_UTF8 = make_word_bytes(ENCODING_UTF8);

void fold_piece(const unsigned char* text, std::size_t size, unsigned char* folded, Encoding encoding) {
  std::size_t i = 0;
#if defined(__SSE2__)
  fold_piece_16(text, size, folded, encoding, &i);
#endif
  for (; i < size; ++i) {
    folded[i] = fold_one(i > 0 ? text[i - 1] : 0, text[i], i + 1 < size ? text[i + 1] : 0, encoding);
  }
}

// Every capital's lead byte is D0, so the word is searched for it, which
// passes over a long word of other letters quickly.
void fold_utf8_capitals(unsigned char* word, std::size_t length) {
  unsigned char* const end = word + length;
  unsigned char* p = word;
  while (end - p >= 2) {
    p = static_cast<unsigned char*>(std::memchr(p, 0xD0, static_cast<std::size_t>(end - 1 - p)));
    if (p == nullptr) return;
    if (p[1] >= 0x90 && p[1] <= 0x9F) {
      p[1] = static_cast<unsigned char>(p[1] + 0x20);
    } else if (p[1] >= 0xA0 && p[1] <= 0xAF) {
      p[0] = 0xD1;
      p[1] = static_cast<unsigned char>(p[1] - 0x20);
    }
    p += 2;
  }
}
