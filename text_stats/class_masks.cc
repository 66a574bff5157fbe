#include "text_stats/class_masks.h"

#include <array>
#include <bit>

#ifdef TEXTAN_AVX2_LOOPS
#include <immintrin.h>
#endif

namespace {

// The plain loops: one table look-up per byte.

void mark_members_by_table(const ByteTable& table, const unsigned char* text, std::size_t size,
                           std::uint64_t* masks) {
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    std::uint64_t bits = 0;
    for (unsigned k = 0; k < 64; ++k) bits |= std::uint64_t{table[text[i + k]]} << k;
    masks[i / 64] = bits;
  }
  if (i < size) {
    std::uint64_t bits = ~std::uint64_t{0} << (size - i);
    for (unsigned k = 0; i + k < size; ++k) bits |= std::uint64_t{table[text[i + k]]} << k;
    masks[i / 64] = bits;
  }
}

std::uint64_t count_run_starts_by_table(const ByteTable& table, const unsigned char* text, std::size_t size,
                                        bool* after_member) {
  bool was_member = *after_member;
  std::uint64_t starts = 0;
  for (std::size_t i = 0; i < size; ++i) {
    bool member = table[text[i]];
    starts += was_member && !member;
    was_member = member;
  }
  *after_member = was_member;
  return starts;
}

std::uint64_t count_sentence_starts_by_table(const ByteTable& separators, const ByteTable& ends,
                                             const unsigned char* text, std::size_t size, bool* after_end) {
  bool pending = *after_end;
  std::uint64_t starts = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char b = text[i];
    if (!separators[b]) {
      starts += pending;
      pending = false;
    } else if (ends[b]) {
      pending = true;
    }
  }
  *after_end = pending;
  return starts;
}

#ifdef TEXTAN_AVX2_LOOPS

// The word bytes that open a sentence, among 64: a run of separators that
// holds a sentence end (or that the carry from before enters) makes the word
// byte right after it a start. Adding the ends (and the carry) to the
// separators carries through each such run into the byte after it; a run
// with no end in it adds nothing past itself. Returns the starts; `carry`
// goes in and comes out as the pending end.
inline std::uint64_t sentence_starts_64(std::uint64_t separators, std::uint64_t ends, std::uint64_t* carry) {
  std::uint64_t sum;
  bool out = __builtin_add_overflow(separators, ends, &sum);
  out |= __builtin_add_overflow(sum, *carry, &sum);
  *carry = out ? 1 : 0;
  return sum & ~separators;
}

// Bit i is set when byte i of the 32 at `p` is a member.
TEXTAN_AVX2 inline std::uint32_t members_32(const unsigned char* p, __m256i low, __m256i high) {
  const __m256i half_bytes = _mm256_set1_epi8(0x0F);
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i low_bits = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, half_bytes));
  __m256i high_bits = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), half_bytes));
  __m256i outside = _mm256_cmpeq_epi8(_mm256_and_si256(low_bits, high_bits), _mm256_setzero_si256());
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(outside));
}

TEXTAN_AVX2 inline __m256i both_lanes(const std::array<std::uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

TEXTAN_AVX2 void mark_members_avx2(const ByteClass& members, const unsigned char* text, std::size_t size,
                                   std::uint64_t* masks) {
  const __m256i low = both_lanes(members.nibbles.low);
  const __m256i high = both_lanes(members.nibbles.high);
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    masks[i / 64] = members_32(text + i, low, high) | std::uint64_t{members_32(text + i + 32, low, high)} << 32;
  }
  if (i < size) mark_members_by_table(*members.table, text + i, size - i, masks + i / 64);
}

TEXTAN_AVX2 std::uint64_t count_run_starts_avx2(const ByteClass& members, const unsigned char* text,
                                                std::size_t size, bool* after_member) {
  const __m256i low = both_lanes(members.nibbles.low);
  const __m256i high = both_lanes(members.nibbles.high);
  std::uint64_t last_member = *after_member ? 1 : 0;  // bit 0: the byte before was a member
  std::uint64_t starts = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    std::uint64_t bits = members_32(text + i, low, high) | std::uint64_t{members_32(text + i + 32, low, high)} << 32;
    starts += static_cast<std::uint64_t>(_mm_popcnt_u64(~bits & ((bits << 1) | last_member)));
    last_member = bits >> 63;
  }
  bool was_member = last_member != 0;
  starts += count_run_starts_by_table(*members.table, text + i, size - i, &was_member);
  *after_member = was_member;
  return starts;
}

// Bit i of each is set when byte i of the 32 at `p` is in the class whose
// bits in the two tables are `first_bits`, and in the one of `second_bits`:
// two classes told apart by one pair of look-ups.
struct TwoClasses32 {
  std::uint32_t first;
  std::uint32_t second;
};
TEXTAN_AVX2 inline TwoClasses32 members_of_two_32(const unsigned char* p, __m256i low, __m256i high,
                                                   __m256i first_bits, __m256i second_bits) {
  const __m256i half_bytes = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i low_bits = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, half_bytes));
  __m256i high_bits = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), half_bytes));
  __m256i both = _mm256_and_si256(low_bits, high_bits);
  __m256i outside_first = _mm256_cmpeq_epi8(_mm256_and_si256(both, first_bits), zero);
  __m256i outside_second = _mm256_cmpeq_epi8(_mm256_and_si256(both, second_bits), zero);
  return {~static_cast<std::uint32_t>(_mm256_movemask_epi8(outside_first)),
          ~static_cast<std::uint32_t>(_mm256_movemask_epi8(outside_second))};
}

// The separators and the sentence ends share one pair of tables: the ends'
// bits are moved above the separators', which is exact as long as both fit
// in the eight bits of a table entry (they take five and two).
TEXTAN_AVX2 std::uint64_t count_sentence_starts_avx2(const ByteClass& separators, const ByteClass& ends,
                                                     const unsigned char* text, std::size_t size, bool* after_end) {
  std::uint8_t separator_bits = 0;
  std::uint8_t end_bits = 0;
  for (int h = 0; h < 16; ++h) {
    separator_bits = static_cast<std::uint8_t>(separator_bits | separators.nibbles.high[h]);
    end_bits = static_cast<std::uint8_t>(end_bits | ends.nibbles.high[h]);
  }
  const int shift = 8 - std::countl_zero(separator_bits);
  std::array<std::uint8_t, 16> low{};
  std::array<std::uint8_t, 16> high{};
  for (int k = 0; k < 16; ++k) {
    low[k] = static_cast<std::uint8_t>(separators.nibbles.low[k] | ends.nibbles.low[k] << shift);
    high[k] = static_cast<std::uint8_t>(separators.nibbles.high[k] | ends.nibbles.high[k] << shift);
  }
  if ((end_bits << shift) > 0xFF) {
    return count_sentence_starts_by_table(*separators.table, *ends.table, text, size, after_end);
  }
  const __m256i low_table = both_lanes(low);
  const __m256i high_table = both_lanes(high);
  const __m256i separator_mask = _mm256_set1_epi8(static_cast<char>(separator_bits));
  const __m256i end_mask = _mm256_set1_epi8(static_cast<char>(end_bits << shift));
  std::uint64_t carry = *after_end ? 1 : 0;
  std::uint64_t starts = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const TwoClasses32 a = members_of_two_32(text + i, low_table, high_table, separator_mask, end_mask);
    const TwoClasses32 b = members_of_two_32(text + i + 32, low_table, high_table, separator_mask, end_mask);
    const std::uint64_t s = a.first | std::uint64_t{b.first} << 32;
    const std::uint64_t e = a.second | std::uint64_t{b.second} << 32;
    starts += static_cast<std::uint64_t>(_mm_popcnt_u64(sentence_starts_64(s, e, &carry)));
  }
  bool pending = carry != 0;
  starts += count_sentence_starts_by_table(*separators.table, *ends.table, text + i, size - i, &pending);
  *after_end = pending;
  return starts;
}

bool cpu_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

#else

bool cpu_has_avx2() { return false; }

#endif

bool vector_loops = cpu_has_avx2();

}  // namespace

bool vector_loops_enabled() { return vector_loops; }
void enable_vector_loops(bool enabled) { vector_loops = enabled && cpu_has_avx2(); }

void mark_members(const ByteClass& members, const unsigned char* text, std::size_t size, std::uint64_t* masks) {
#ifdef TEXTAN_AVX2_LOOPS
  if (vector_loops && members.nibbles.exact) {
    mark_members_avx2(members, text, size, masks);
    return;
  }
#endif
  mark_members_by_table(*members.table, text, size, masks);
}

std::uint64_t count_run_starts(const ByteClass& members, const unsigned char* text, std::size_t size,
                               bool* after_member) {
#ifdef TEXTAN_AVX2_LOOPS
  if (vector_loops && members.nibbles.exact) return count_run_starts_avx2(members, text, size, after_member);
#endif
  return count_run_starts_by_table(*members.table, text, size, after_member);
}

std::uint64_t count_sentence_starts(const ByteClass& separators, const ByteClass& ends, const unsigned char* text,
                                    std::size_t size, bool* after_end) {
#ifdef TEXTAN_AVX2_LOOPS
  if (vector_loops && separators.nibbles.exact && ends.nibbles.exact) {
    return count_sentence_starts_avx2(separators, ends, text, size, after_end);
  }
#endif
  return count_sentence_starts_by_table(*separators.table, *ends.table, text, size, after_end);
}
