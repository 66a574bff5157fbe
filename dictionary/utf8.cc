#include "dictionary/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "dictionary/dictionary.h"
#include "dictionary/folding.h"
#include "dictionary/word_hash.h"
#include "dictionary/word_index.h"
#include "text_stats/vectors.h"

std::size_t well_formed_length(const unsigned char* text, std::size_t size) {
  if (size < 2) return 0;
  const unsigned char lead = text[0];
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (length > size || text[1] < low || text[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (text[k] < 0x80 || text[k] > 0xBF) return 0;
  }
  return length;
}

namespace {

// The decoder as a table, one look-up a byte: an entry holds the next
// state, the ill-formed bytes it settles (an open sequence that the byte
// cuts short, and the byte itself when it starts nothing) and whether it
// completes a well-formed sequence. A state is the bytes still to come,
// their first one's range, and the bytes taken.
struct DecoderState {
  int needed;
  unsigned char low;
  unsigned char high;
  int taken;
};
constexpr DecoderState DECODER_STATES[] = {
    {0, 0x80, 0xBF, 0},  // 0: between sequences
    {1, 0x80, 0xBF, 1},  // 1: after C2-DF
    {2, 0xA0, 0xBF, 1},  // 2: after E0
    {2, 0x80, 0xBF, 1},  // 3: after E1-EC, EE, EF
    {2, 0x80, 0x9F, 1},  // 4: after ED
    {1, 0x80, 0xBF, 2},  // 5: a three-byte sequence's last byte to come
    {3, 0x90, 0xBF, 1},  // 6: after F0
    {3, 0x80, 0xBF, 1},  // 7: after F1-F3
    {3, 0x80, 0x8F, 1},  // 8: after F4
    {2, 0x80, 0xBF, 2},  // 9: a four-byte sequence's last two bytes to come
    {1, 0x80, 0xBF, 3},  // 10: its last byte to come
};
constexpr int DECODER_STATE_COUNT = 11;

constexpr int state_after_lead(int b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b == 0xE0) return 2;
  if (b == 0xED) return 4;
  if (b >= 0xE1 && b <= 0xEF) return 3;
  if (b == 0xF0) return 6;
  if (b >= 0xF1 && b <= 0xF3) return 7;
  if (b == 0xF4) return 8;
  return -1;  // ASCII (0x00-0x7F) or never a lead
}

// An entry: the next state in its low four bits, the ill-formed bytes
// settled from bit 4, a completed sequence in bit 8.
constexpr std::array<std::array<std::uint16_t, 256>, DECODER_STATE_COUNT> make_decoder() {
  std::array<std::array<std::uint16_t, 256>, DECODER_STATE_COUNT> table{};
  for (int state = 0; state < DECODER_STATE_COUNT; ++state) {
    const DecoderState& s = DECODER_STATES[state];
    for (int b = 0; b < 256; ++b) {
      int next = 0;
      int ill = 0;
      int well = 0;
      if (s.needed > 0 && b >= s.low && b <= s.high) {
        if (s.needed == 1) {
          well = 1;
        } else {
          next = s.needed == 2 && s.taken == 1 ? 5 : s.needed == 3 ? 9 : 10;
        }
      } else {
        ill = s.taken;  // cut short: its bytes so far; the byte starts afresh
        const int lead = state_after_lead(b);
        if (lead >= 0) {
          next = lead;
        } else if (b >= 0x80) {
          ill += 1;
        }
      }
      table[state][b] = static_cast<std::uint16_t>(next | ill << 4 | well << 8);
    }
  }
  return table;
}

constexpr std::array<std::array<std::uint16_t, 256>, DECODER_STATE_COUNT> DECODER = make_decoder();

// The plain loop: one look-up a byte.
Utf8Counts count_utf8_by_table(const unsigned char* text, std::size_t size) {
  Utf8Counts counts;
  unsigned state = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint16_t entry = DECODER[state][text[i]];
    state = entry & 15u;
    counts.ill_formed += (entry >> 4) & 15u;
    counts.well_formed += entry >> 8;
  }
  counts.ill_formed += static_cast<std::uint64_t>(DECODER_STATES[state].taken);
  return counts;
}

#ifdef TEXTAN_AVX2_LOOPS

// With AVX2, 64 bytes at a time, and no state carried from byte to byte: a
// lead byte is never a continuation byte, so every lead starts a sequence of
// its own, which is well-formed exactly when the bytes it needs follow it in
// their ranges; and a continuation byte belongs to a well-formed sequence
// only as one of those. So the well-formed sequences are found by where they
// end, from the leads one, two and three bytes before, and every byte from
// 0x80 up that none of them holds is ill-formed.

// What each of 64 bytes is, one bit a byte; the bits not worked out are
// zero, since no byte of their kind is there.
struct Utf8Bits {
  std::uint64_t high = 0;          // 0x80-0xFF
  std::uint64_t continuation = 0;  // 0x80-0xBF
  std::uint64_t upper = 0;         // 0xA0-0xBF
  std::uint64_t lowest = 0;        // 0x80-0x8F
  std::uint64_t lead_of_2 = 0;     // 0xC2-0xDF
  std::uint64_t lead_of_3 = 0;     // 0xE0-0xEF
  std::uint64_t lead_of_4 = 0;     // 0xF0-0xF4
  std::uint64_t e0 = 0;            // the leads whose second byte is narrower
  std::uint64_t ed = 0;
  std::uint64_t f0 = 0;
  std::uint64_t f4 = 0;
};

TEXTAN_AVX2 inline std::uint64_t equal_bits(__m256i first, __m256i second, unsigned char value) {
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(value));
  return top_bits(_mm256_cmpeq_epi8(first, wanted), _mm256_cmpeq_epi8(second, wanted));
}

// The top four bits of each byte come from adding it to itself, which
// shifts the next bit up into the place that movemask reads.
// Without `leads`, only `high` and `continuation` when there is no
// continuation byte: the leads then end nothing in these 64 bytes, and only
// those of the last three bytes may in the next.
TEXTAN_AVX2 Utf8Bits utf8_bits_64(const unsigned char* p, bool leads = true) {
  Utf8Bits bits;
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  bits.high = top_bits(first, second);
  if (bits.high == 0) return bits;
  const __m256i first_2 = _mm256_add_epi8(first, first);
  const __m256i second_2 = _mm256_add_epi8(second, second);
  const __m256i first_4 = _mm256_add_epi8(first_2, first_2);
  const __m256i second_4 = _mm256_add_epi8(second_2, second_2);
  const std::uint64_t bit_6 = top_bits(first_2, second_2);
  const std::uint64_t bit_5 = top_bits(first_4, second_4);
  const std::uint64_t bit_4 = top_bits(_mm256_add_epi8(first_4, first_4), _mm256_add_epi8(second_4, second_4));
  bits.continuation = bits.high & ~bit_6;
  if (bits.continuation == 0 && !leads) return bits;
  bits.upper = bits.continuation & bit_5;
  bits.lowest = bits.continuation & ~bit_5 & ~bit_4;
  const std::uint64_t c0_to_df = bits.high & bit_6 & ~bit_5;
  const std::uint64_t e0_to_ff = bits.high & bit_6 & bit_5;
  if (c0_to_df != 0) {
    const __m256i even = _mm256_set1_epi8(static_cast<char>(0xFE));
    bits.lead_of_2 = c0_to_df & ~equal_bits(_mm256_and_si256(first, even), _mm256_and_si256(second, even), 0xC0);
  }
  if (e0_to_ff != 0) {
    bits.lead_of_3 = e0_to_ff & ~bit_4;
    const __m256i f5 = _mm256_set1_epi8(static_cast<char>(0xF5));
    const std::uint64_t f5_to_ff = top_bits(_mm256_cmpeq_epi8(_mm256_max_epu8(first, f5), first),
                                            _mm256_cmpeq_epi8(_mm256_max_epu8(second, f5), second));
    bits.lead_of_4 = e0_to_ff & bit_4 & ~f5_to_ff;
    bits.e0 = equal_bits(first, second, 0xE0);
    bits.ed = equal_bits(first, second, 0xED);
    bits.f0 = equal_bits(first, second, 0xF0);
    bits.f4 = equal_bits(first, second, 0xF4);
  }
  return bits;
}

// Bit i set where byte i - n was flagged, in these 64 bytes or the 64 before.
inline std::uint64_t after(std::uint64_t bits, std::uint64_t bits_before, int n) {
  return bits << n | bits_before >> (64 - n);
}

TEXTAN_AVX2 Utf8Counts count_utf8_avx2(const unsigned char* text, std::size_t size) {
  Utf8Bits before;
  bool before_whole = true;  // its leads found, or none there
  std::uint64_t second_of_3_before = 0;
  std::uint64_t second_of_4_before = 0;
  std::uint64_t high = 0;
  std::uint64_t twos = 0;
  std::uint64_t threes = 0;
  std::uint64_t fours = 0;
  for (std::size_t i = 0; i < size; i += 64) {
    Utf8Bits bits;
    if (size - i >= 64) {
      bits = utf8_bits_64(text + i, false);
    } else {
      unsigned char last[64] = {};  // zeros: ASCII, which ends nothing
      std::memcpy(last, text + i, size - i);
      bits = utf8_bits_64(last, false);
    }
    if (bits.high == 0 && before.high == 0) continue;  // ASCII, after ASCII
    // With no continuation byte (in a Windows-1251 text, most groups),
    // nothing ends here: every byte from 0x80 up is ill-formed.
    if (bits.continuation == 0) {
      high += static_cast<std::uint64_t>(std::popcount(bits.high));
      before = bits;
      before_whole = false;
      second_of_3_before = 0;
      second_of_4_before = 0;
      continue;
    }
    if (!before_whole && (bits.continuation & 7) != 0) before = utf8_bits_64(text + i - 64);
    before_whole = true;
    // Two-byte sequences alone (in a Cyrillic UTF-8 text, most groups): no
    // lead of three or four bytes here or in the three bytes before.
    if ((bits.lead_of_3 | bits.lead_of_4 | before.lead_of_3 >> 61 | before.lead_of_4 >> 61) == 0) {
      const std::uint64_t ends_of_2 = after(bits.lead_of_2, before.lead_of_2, 1) & bits.continuation;
      high += static_cast<std::uint64_t>(std::popcount(bits.high));
      twos += static_cast<std::uint64_t>(std::popcount(ends_of_2));
      before = bits;
      second_of_3_before = 0;
      second_of_4_before = 0;
      continue;
    }
    // The continuation bytes that may come second after the lead before them.
    const std::uint64_t second_of_3 = bits.continuation & ~(after(bits.e0, before.e0, 1) & ~bits.upper) &
                                      ~(after(bits.ed, before.ed, 1) & bits.upper);
    const std::uint64_t second_of_4 = bits.continuation & ~(after(bits.f0, before.f0, 1) & bits.lowest) &
                                      ~(after(bits.f4, before.f4, 1) & ~bits.lowest);
    const std::uint64_t ends_of_2 = after(bits.lead_of_2, before.lead_of_2, 1) & bits.continuation;
    const std::uint64_t ends_of_3 = after(bits.lead_of_3, before.lead_of_3, 2) &
                                    after(second_of_3, second_of_3_before, 1) & bits.continuation;
    const std::uint64_t ends_of_4 = after(bits.lead_of_4, before.lead_of_4, 3) &
                                    after(second_of_4, second_of_4_before, 2) &
                                    after(bits.continuation, before.continuation, 1) & bits.continuation;
    high += static_cast<std::uint64_t>(std::popcount(bits.high));
    twos += static_cast<std::uint64_t>(std::popcount(ends_of_2));
    threes += static_cast<std::uint64_t>(std::popcount(ends_of_3));
    fours += static_cast<std::uint64_t>(std::popcount(ends_of_4));
    before = bits;
    second_of_3_before = second_of_3;
    second_of_4_before = second_of_4;
  }
  return {twos + threes + fours, high - 2 * twos - 3 * threes - 4 * fours};
}

#endif

}  // namespace

Utf8Counts count_utf8(const unsigned char* text, std::size_t size) {
#ifdef TEXTAN_AVX2_LOOPS
  if (vector_loops_enabled()) return count_utf8_avx2(text, size);
#endif
  return count_utf8_by_table(text, size);
}

// D0 is never a continuation byte, and D0 followed by one is always a
// well-formed sequence: every D0 90-AF is a capital, whatever comes before.
void fold_utf8_word(unsigned char* word, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i) {
    if (word[i] != 0xD0) continue;
    const unsigned char next = word[i + 1];
    if (next >= 0x90 && next <= 0x9F) {
      word[i + 1] = static_cast<unsigned char>(next + 0x20);  // А-П: D0 B0-BF
    } else if (next >= 0xA0 && next <= 0xAF) {
      word[i] = 0xD1;                                         // Р-Я: D1 80-8F
      word[i + 1] = static_cast<unsigned char>(next - 0x20);
    }
  }
}

std::size_t settle_word(char* stored, bool utf8) {
  auto* word = reinterpret_cast<unsigned char*>(stored);
  const std::size_t length = std::strlen(stored);
  if (utf8) {
    fold_utf8_word(word, length);
  } else {
    for (std::size_t i = 0; i < length; ++i) word[i] = fold_byte(word[i]);
  }
  return length;
}

// The words are settled and hashed a batch ahead of their look-up, and
// their slots fetched meanwhile, so that the look-ups do not each wait for
// memory.
bool settle_entries(Dictionary& d, WordIndex& index, bool utf8, bool folded) {
  if (!index.clear_for(d.size)) return false;
  constexpr std::size_t BATCH = 16;
  std::uint32_t hashes[BATCH];
  std::uint64_t prefixes[BATCH];
  std::size_t kept = 0;
  for (std::size_t first = 0; first < d.size; first += BATCH) {
    const std::size_t n = std::min(BATCH, d.size - first);
    for (std::size_t k = 0; k < n; ++k) {
      if (k + 4 < n) __builtin_prefetch(d.words[first + k + 4]);
      const std::size_t length = folded ? std::strlen(d.words[first + k]) : settle_word(d.words[first + k], utf8);
      const auto* word = reinterpret_cast<const unsigned char*>(d.words[first + k]);
      hashes[k] = hash_word(word, length, index.key);
      prefixes[k] = prefix_of(word, length);
      __builtin_prefetch(&index.slots[hashes[k] & index.mask]);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = first + k;
      std::size_t same = kept;
      for (std::size_t at = hashes[k] & index.mask; index.slots[at].entry_plus_one != 0;
           at = (at + 1) & index.mask) {
        const std::size_t entry = index.slots[at].entry_plus_one - 1;
        if (index.slots[at].prefix() == prefixes[k] && std::strcmp(d.words[entry], d.words[i]) == 0) {
          same = entry;
          break;
        }
      }
      if (same < kept) {
        d.counts[same] += d.counts[i];
        std::free(d.words[i]);
      } else {
        index.insert(hashes[k], prefixes[k], kept);
        d.words[kept] = d.words[i];
        d.counts[kept] = d.counts[i];
        ++kept;
      }
    }
  }
  for (std::size_t i = kept; i < d.size; ++i) {
    d.words[i] = nullptr;
    d.counts[i] = 0;
  }
  d.size = kept;
  return true;
}
