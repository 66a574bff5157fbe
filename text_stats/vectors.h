// The AVX2 loops' common ground: where they are compiled, the one run-time
// check of whether this processor runs them, and the helpers they share.
//
// Where the AVX2 loops are compiled (GCC and clang on x86-64), a function
// that holds one is marked TEXTAN_AVX2 and is called only when
// vector_loops_enabled(); every such loop has a plain one beside it that
// gives the same results.
#pragma once

#include <array>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#define TEXTAN_AVX2_LOOPS 1
#define TEXTAN_AVX2 __attribute__((target("avx2,popcnt")))
#include <immintrin.h>
#endif

/// True when this processor runs the AVX2 loops; false makes every loop take
/// the table (for tests that compare the two).
bool vector_loops_enabled();
void enable_vector_loops(bool enabled);

#ifdef TEXTAN_AVX2_LOOPS

/// The top bit of each of the 64 bytes in `first` and `second`, one bit a
/// byte.
TEXTAN_AVX2 inline std::uint64_t top_bits(__m256i first, __m256i second) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(first))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << 32;
}

/// A 16-entry table in both 128-bit lanes, for _mm256_shuffle_epi8.
TEXTAN_AVX2 inline __m256i both_lanes(const std::array<std::uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

/// Bit i is set when byte i of the 32 at `p` has one of `wanted` among its
/// class bits: the entry of `low` for its low half, anded with the entry of
/// `high` for its high half (text_stats/class_masks.h). Several classes may
/// share one pair of tables, each with bits of its own.
TEXTAN_AVX2 inline std::uint32_t class_bits_32(const unsigned char* p, __m256i low, __m256i high, __m256i wanted) {
  const __m256i half_bytes = _mm256_set1_epi8(0x0F);
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i low_bits = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, half_bytes));
  const __m256i high_bits = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), half_bytes));
  const __m256i outside = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_and_si256(low_bits, high_bits), wanted),
                                            _mm256_setzero_si256());
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(outside));
}

#endif
