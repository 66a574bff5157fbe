#include "dictionary/folding.h"

#include <bit>
#include <cstring>

#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

#ifdef TEXTAN_AVX2_LOOPS
#include <immintrin.h>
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

constexpr unsigned char fold_latin(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

void mark(std::uint64_t* changed, std::size_t i) { changed[i / 64] |= std::uint64_t{1} << (i % 64); }

// Bytes `from` to `to` of a piece of `size` bytes, one at a time, each
// folded as its neighbours say: a UTF-8 capital's lead byte as the byte
// after it, its second byte as the byte before it. Marks are set, never
// cleared.
void fold_bytes(WordFolding folding, const unsigned char* text, std::size_t from, std::size_t to, std::size_t size,
                unsigned char* folded, std::uint64_t* changed) {
  for (std::size_t i = from; i < to; ++i) {
    const unsigned char b = text[i];
    unsigned char f = fold_latin(b);
    if (folding == FOLD_WINDOWS_1251 && b >= 0xC0 && b <= 0xDF) {
      f = static_cast<unsigned char>(b + 0x20);
      mark(changed, i);
    } else if (folding == FOLD_UTF8) {
      if (i > 0 && text[i - 1] == 0xD0 && b >= 0x90 && b <= 0xAF) {
        f = static_cast<unsigned char>(b < 0xA0 ? b + 0x20 : b - 0x20);  // А-П: D0 B0-BF; Р-Я: D1 80-8F
        mark(changed, i);
      } else if (b == 0xD0 && i + 1 < size && text[i + 1] >= 0xA0 && text[i + 1] <= 0xAF) {
        f = 0xD1;
      }
    }
    folded[i] = f;
  }
}

#ifdef TEXTAN_AVX2_LOOPS

// Where the unsigned bytes lie from `low` to `high`.
TEXTAN_AVX2 inline __m256i between(__m256i bytes, unsigned char low, unsigned char high) {
  const __m256i shifted = _mm256_sub_epi8(bytes, _mm256_set1_epi8(static_cast<char>(low)));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(high - low));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, span), shifted);
}

TEXTAN_AVX2 inline std::uint64_t bits_of(__m256i first, __m256i second) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(first))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << 32;
}

// 64 bytes at a time: A-Z, the Windows-1251 capitals and UTF-8's, each
// byte of a UTF-8 capital found by the byte before or after it, which the
// vectors on either side give. Returns where it stopped.
TEXTAN_AVX2 std::size_t fold_avx2(WordFolding folding, const unsigned char* text, std::size_t size,
                                  unsigned char* folded, std::uint64_t* changed) {
  const __m256i case_bit = _mm256_set1_epi8(0x20);
  const __m256i d0 = _mm256_set1_epi8(static_cast<char>(0xD0));
  __m256i previous = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    __m256i bytes[3];
    bytes[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    bytes[1] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32));
    // Only the first byte after the 64 counts, and none at the piece's end.
    bytes[2] = _mm256_set1_epi8(static_cast<char>(i + 64 < size ? text[i + 64] : 0));
    __m256i marked[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int k = 0; k < 2; ++k) {
      __m256i result = _mm256_add_epi8(bytes[k], _mm256_and_si256(between(bytes[k], 'A', 'Z'), case_bit));
      if (folding == FOLD_WINDOWS_1251) {
        marked[k] = between(bytes[k], 0xC0, 0xDF);
        result = _mm256_add_epi8(result, _mm256_and_si256(marked[k], case_bit));
      } else if (folding == FOLD_UTF8) {
        // The bytes before and after each: [previous 31, bytes 0-30] and
        // [bytes 1-31, next 0].
        const __m256i before = _mm256_alignr_epi8(bytes[k], _mm256_permute2x128_si256(previous, bytes[k], 0x21), 15);
        const __m256i after = _mm256_alignr_epi8(_mm256_permute2x128_si256(bytes[k], bytes[k + 1], 0x21), bytes[k], 1);
        // А-П: D0 90-9F to D0 B0-BF; Р-Я: D0 A0-AF to D1 80-8F.
        marked[k] = _mm256_and_si256(_mm256_cmpeq_epi8(before, d0), between(bytes[k], 0x90, 0xAF));
        const __m256i first_half = _mm256_and_si256(marked[k], between(bytes[k], 0x90, 0x9F));
        const __m256i second_half = _mm256_andnot_si256(first_half, marked[k]);
        const __m256i lead = _mm256_and_si256(_mm256_cmpeq_epi8(bytes[k], d0), between(after, 0xA0, 0xAF));
        result = _mm256_add_epi8(result, _mm256_and_si256(first_half, case_bit));
        result = _mm256_sub_epi8(result, _mm256_and_si256(second_half, case_bit));
        result = _mm256_sub_epi8(result, lead);  // all ones: one more
      }
      previous = bytes[k];
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(folded + i + 32 * k), result);
    }
    if (folding != FOLD_LATIN) changed[i / 64] = bits_of(marked[0], marked[1]);
  }
  return i;
}

#endif

}  // namespace

const std::array<std::uint16_t, 256> WORD_BYTES_LATIN = make_word_bytes();

void fold_piece(WordFolding folding, const unsigned char* text, std::size_t size, unsigned char* folded,
                std::uint64_t* changed) {
  if (size == 0) return;
  std::size_t i = 0;
  if (folding != FOLD_LATIN) std::memset(changed, 0, (size + 63) / 64 * 8);
#ifdef TEXTAN_AVX2_LOOPS
  if (vector_loops_enabled()) i = fold_avx2(folding, text, size, folded, changed);
#endif
  fold_bytes(folding, text, i, size, size, folded, changed);
}

void fold_word(WordFolding folding, unsigned char* word, std::size_t length, std::uint64_t* changed) {
  if (length == 0) return;
  std::memset(changed, 0, (length + 63) / 64 * 8);
  // In place: a byte is looked at before it is folded, and a UTF-8 capital's
  // second byte after its lead, which stays D0 or becomes D1.
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char b = word[i];
    if (folding == FOLD_UTF8 && b == 0xD0 && i + 1 < length && word[i + 1] >= 0x90 && word[i + 1] <= 0xAF) {
      const unsigned char second = word[i + 1];
      word[i] = second < 0xA0 ? 0xD0 : 0xD1;
      word[i + 1] = static_cast<unsigned char>(second < 0xA0 ? second + 0x20 : second - 0x20);
      mark(changed, i + 1);
      ++i;
    } else if (folding == FOLD_WINDOWS_1251 && b >= 0xC0 && b <= 0xDF) {
      word[i] = static_cast<unsigned char>(b + 0x20);
      mark(changed, i);
    }
  }
}

void unfold_word(WordFolding folding, unsigned char* word, std::size_t length, const std::uint64_t* changed) {
  for (std::size_t i = 0; i < length; ++i) {
    if ((changed[i / 64] >> (i % 64) & 1) == 0) continue;
    if (folding == FOLD_WINDOWS_1251) {
      word[i] = static_cast<unsigned char>(word[i] - 0x20);
    } else if (word[i - 1] == 0xD0) {
      word[i] = static_cast<unsigned char>(word[i] - 0x20);  // а-п: D0 B0-BF
    } else {
      word[i - 1] = 0xD0;                                    // р-я: D1 80-8F
      word[i] = static_cast<unsigned char>(word[i] + 0x20);
    }
  }
}
