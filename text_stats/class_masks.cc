/*
 * Marks or counts the bytes of a text that belong to a class, or that follow one in a given way.
 * Each public function at the end chooses between a plain table loop and, where it is compiled in
 * and enabled, an AVX2 loop with the same result. The AVX2 loops take whole groups of 64 bytes and
 * leave the rest to plain code. The functions with a bool pointer read it as the state before the
 * first byte and leave the state after the last, so a text can be counted block by block if the
 * blocks come in order.
 */
#include "text_stats/class_masks.h"

#include <algorithm>
#include <array>
#include <bit>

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
    // Presets the bits past the end. For size 70, i is 64 and the shift by 6 sets bits 6 to 63,
    // leaving bits 0 to 5 for the last six bytes. The shift stays between 1 and 63 here; a shift
    // by 64 would be undefined.
    std::uint64_t bits = ~std::uint64_t{0} << (size - i);
    for (unsigned k = 0; i + k < size; ++k) bits |= std::uint64_t{table[text[i + k]]} << k;
    masks[i / 64] = bits;
  }
}

// Adds one at each step from a member to another byte. With blanks as members, "a  b" gives 1 when
// *after_member is false and 2 when it is true, since the a then counts too. An empty text leaves
// the state as it was.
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

// A sentence end only sets `pending`; the next word byte counts and clears it. Separators that end
// no sentence leave it alone, so in "Hi. (Yes) no", entered with *after_end true, the H and the Y
// count and the result is 2.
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
  // For "a. b" the separators are bits 1 and 2 (6) and the end is bit 1 (2); the sum 8 is bit 3,
  // the b. Each end must also be a separator, or the addition would mark bytes outside the runs.
  std::uint64_t sum;
  bool out = __builtin_add_overflow(separators, ends, &sum);
  // At most one of the two additions overflows, as two full words plus one stay below 2^65, so the
  // OR is the whole carry. It is set when a run with an end in it reaches the last byte of the
  // group.
  out |= __builtin_add_overflow(sum, *carry, &sum);
  *carry = out ? 1 : 0;
  // An end later in its run leaves sum bits inside the run: for "a .b", 6 + 4 = 10 has bits 1 and
  // 3, and only bit 3 is a word byte.
  return sum & ~separators;
}

// The members among the 64 bytes at `p`, one bit a byte.
TEXTAN_AVX2 inline std::uint64_t members_64(const unsigned char* p, __m256i low, __m256i high) {
  const __m256i any = _mm256_set1_epi8(-1);
  // The upper half is widened first, because a 32-bit value cannot be shifted by 32.
  return class_bits_32(p, low, high, any) | std::uint64_t{class_bits_32(p + 32, low, high, any)} << 32;
}

TEXTAN_AVX2 void mark_members_avx2(const ByteClass& members, const unsigned char* text, std::size_t size,
                                   std::uint64_t* masks) {
  const __m256i low = both_lanes(members.nibbles.low);
  const __m256i high = both_lanes(members.nibbles.high);
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    masks[i / 64] = members_64(text + i, low, high);
  }
  // i is a multiple of 64 here, so the rest begins on a fresh mask word and its bits count from 0
  // again.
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
    const std::uint64_t bits = members_64(text + i, low, high);
    // Shifting by one puts each byte's predecessor in its place, and last_member fills bit 0. For
    // "a, b" with comma and blank as members, bits is 0110, shifted 1100, and without the members
    // 1000: the b.
    starts += static_cast<std::uint64_t>(_mm_popcnt_u64(~bits & ((bits << 1) | last_member)));
    last_member = bits >> 63;
  }
  bool was_member = last_member != 0;
  starts += count_run_starts_by_table(*members.table, text + i, size - i, &was_member);
  *after_member = was_member;
  return starts;
}

TEXTAN_AVX2 std::uint64_t count_byte_avx2(const unsigned char* text, std::size_t size, unsigned char byte) {
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(byte));
  std::uint64_t count = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32));
    // A match turns its byte into 0xFF, so its top bit is set and the population count is the
    // number of matches.
    count += static_cast<std::uint64_t>(
        _mm_popcnt_u64(top_bits(_mm256_cmpeq_epi8(first, wanted), _mm256_cmpeq_epi8(second, wanted))));
  }
  return count + static_cast<std::uint64_t>(std::count(text + i, text + size, byte));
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
  // make_nibble_class hands out bits from the lowest up without gaps, so this is the number of
  // bits the separators take. WORD_SEPARATORS takes five (0x1F), and the two of SENTENCE_ENDS
  // (0x03) move to 0x60.
  const int shift = 8 - std::countl_zero(separator_bits);
  std::array<std::uint8_t, 16> low{};
  std::array<std::uint8_t, 16> high{};
  for (int k = 0; k < 16; ++k) {
    low[k] = static_cast<std::uint8_t>(separators.nibbles.low[k] | ends.nibbles.low[k] << shift);
    high[k] = static_cast<std::uint8_t>(separators.nibbles.high[k] | ends.nibbles.high[k] << shift);
  }
  // Past eight bits the casts above have cut off end bits, so the shared tables are dropped and
  // the plain loop does the work.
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
    // One pair of tables answers both questions, told apart by the mask. With the two text
    // classes, '.' (0x2E) gives 0x22, which meets both masks, while ',' (0x2C) gives 0x02, which
    // meets the separators' only.
    const std::uint64_t s = class_bits_32(text + i, low_table, high_table, separator_mask) |
                            std::uint64_t{class_bits_32(text + i + 32, low_table, high_table, separator_mask)} << 32;
    const std::uint64_t e = class_bits_32(text + i, low_table, high_table, end_mask) |
                            std::uint64_t{class_bits_32(text + i + 32, low_table, high_table, end_mask)} << 32;
    starts += static_cast<std::uint64_t>(_mm_popcnt_u64(sentence_starts_64(s, e, &carry)));
  }
  bool pending = carry != 0;
  starts += count_sentence_starts_by_table(*separators.table, *ends.table, text + i, size - i, &pending);
  *after_end = pending;
  return starts;
}

#endif

}  // namespace

void mark_members(const ByteClass& members, const unsigned char* text, std::size_t size, std::uint64_t* masks) {
#ifdef TEXTAN_AVX2_LOOPS
  // Tables that are not exact are left empty and would find no members, so such a class goes to
  // the plain loop.
  if (vector_loops_enabled() && members.nibbles.exact) {
    mark_members_avx2(members, text, size, masks);
    return;
  }
#endif
  mark_members_by_table(*members.table, text, size, masks);
}

std::uint64_t count_run_starts(const ByteClass& members, const unsigned char* text, std::size_t size,
                               bool* after_member) {
#ifdef TEXTAN_AVX2_LOOPS
  if (vector_loops_enabled() && members.nibbles.exact) return count_run_starts_avx2(members, text, size, after_member);
#endif
  return count_run_starts_by_table(*members.table, text, size, after_member);
}

std::uint64_t count_sentence_starts(const ByteClass& separators, const ByteClass& ends, const unsigned char* text,
                                    std::size_t size, bool* after_end) {
#ifdef TEXTAN_AVX2_LOOPS
  // Both classes must be exact, since their tables are merged into one pair.
  if (vector_loops_enabled() && separators.nibbles.exact && ends.nibbles.exact) {
    return count_sentence_starts_avx2(separators, ends, text, size, after_end);
  }
#endif
  return count_sentence_starts_by_table(*separators.table, *ends.table, text, size, after_end);
}

std::uint64_t count_byte(const unsigned char* text, std::size_t size, unsigned char byte) {
#ifdef TEXTAN_AVX2_LOOPS
  // A single byte value is compared directly, so there is no class to be exact.
  if (vector_loops_enabled()) return count_byte_avx2(text, size, byte);
#endif
  return static_cast<std::uint64_t>(std::count(text, text + size, byte));
}
