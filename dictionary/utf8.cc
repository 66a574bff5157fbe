#include "dictionary/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/dictionary.h"
#include "dictionary/folding.h"
#include "dictionary/word_hash.h"
#include "dictionary/word_index.h"

namespace {

// Which of 64 bytes are continuation bytes (0x80-0xBF), two-byte leads
// (0xC2-0xDF), three-byte leads whose next byte may be any continuation
// (0xE1-0xEC, 0xEE, 0xEF), and other bytes from 0xC0 up, one bit a byte.
struct Utf8Masks {
  std::uint64_t continuations = 0;
  std::uint64_t leads = 0;
  std::uint64_t leads_of_three = 0;
  std::uint64_t other = 0;
};

#if defined(__SSE2__)
Utf8Masks utf8_masks_64(const unsigned char* p) {
  Utf8Masks masks;
  const __m128i top_two = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i lead_first = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i lead_span = _mm_set1_epi8(0xDF - 0xC2);
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i high_bits = _mm_and_si128(bytes, top_two);
    const __m128i is_continuation = _mm_cmpeq_epi8(high_bits, continuation);
    const __m128i is_high = _mm_cmpeq_epi8(high_bits, top_two);
    const __m128i from_lead = _mm_sub_epi8(bytes, lead_first);
    const __m128i is_lead = _mm_cmpeq_epi8(_mm_min_epu8(from_lead, lead_span), from_lead);
    const __m128i is_e = _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xF0))),
                                        _mm_set1_epi8(static_cast<char>(0xE0)));
    const __m128i is_narrow = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0))),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xED))));
    const __m128i is_lead_of_three = _mm_andnot_si128(is_narrow, is_e);
    const __m128i is_other = _mm_andnot_si128(_mm_or_si128(is_lead, is_lead_of_three), is_high);
    const int shift = 16 * k;
    auto bits = [shift](__m128i flags) {
      return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(flags))} << shift;
    };
    masks.continuations |= bits(is_continuation);
    masks.leads |= bits(is_lead);
    masks.leads_of_three |= bits(is_lead_of_three);
    masks.other |= bits(is_other);
  }
  return masks;
}
#else
Utf8Masks utf8_masks_64(const unsigned char* p) {
  Utf8Masks masks;
  for (int k = 0; k < 64; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    if ((p[k] & 0xC0) == 0x80) masks.continuations |= bit;
    if (p[k] >= 0xC2 && p[k] <= 0xDF) {
      masks.leads |= bit;
    } else if ((p[k] & 0xF0) == 0xE0 && p[k] != 0xE0 && p[k] != 0xED) {
      masks.leads_of_three |= bit;
    } else if (p[k] >= 0xC0) {
      masks.other |= bit;
    }
  }
  return masks;
}
#endif

}  // namespace

// Texts of ASCII, two-byte sequences (Cyrillic, Greek, accented Latin) and
// most three-byte ones (dashes, quotes, most scripts) are checked 64 bytes at
// a time: there, every continuation byte is claimed by the lead one or two
// bytes before it, and every lead claims continuation bytes, so each lead
// starts a well-formed sequence. A piece of 64 that holds anything else (a
// four-byte sequence, E0 or ED, whose second byte is narrower, a byte that
// is never UTF-8, an ill-formed byte), and the last bytes of a piece, take
// the byte-at-a-time way, which keeps the state of a sequence open at the
// end of a piece for the next.
void Utf8Check::add(const unsigned char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    if (i + 64 <= size && needed_ <= 2 && low_ == 0x80 && high_ == 0xBF) {
      const Utf8Masks masks = utf8_masks_64(text + i);
      const std::uint64_t carried = needed_ == 0 ? 0 : needed_ == 1 ? 1 : 3;  // continuations still owed
      const std::uint64_t claimed = (masks.leads << 1) | (masks.leads_of_three << 1) | (masks.leads_of_three << 2);
      if (masks.other == 0 && masks.continuations == (claimed | carried)) {
        // Every sequence open at the start ends here, and every one that
        // starts here ends here but one that reaches the next piece: a lead
        // in the last byte, or a three-byte lead in the one before.
        const bool was_open = needed_ != 0;
        if ((masks.leads_of_three >> 63) != 0) {
          needed_ = 2;
          taken_ = 1;
        } else if ((masks.leads >> 63) != 0) {
          needed_ = 1;
          taken_ = 1;
        } else if (((masks.leads_of_three >> 62) & 1) != 0) {
          needed_ = 1;
          taken_ = 2;
        } else {
          needed_ = 0;
          taken_ = 0;
        }
        well_formed_ += static_cast<std::uint64_t>(std::popcount(masks.leads | masks.leads_of_three)) +
                        (was_open ? 1 : 0) - (needed_ != 0 ? 1 : 0);
        i += 64;
        continue;
      }
      for (const std::size_t end = i + 64; i < end;) step(text[i++]);
      continue;
    }
    step(text[i++]);
  }
}

void Utf8Check::step(unsigned char b) {
  if (needed_ > 0) {
    if (b >= low_ && b <= high_) {
      low_ = 0x80;
      high_ = 0xBF;
      ++taken_;
      if (--needed_ == 0) {
        ++well_formed_;
        taken_ = 0;
      }
      return;
    }
    // The sequence is cut short: its bytes so far are ill-formed, and this
    // byte starts afresh.
    ill_formed_ += taken_;
    needed_ = 0;
    taken_ = 0;
    low_ = 0x80;
    high_ = 0xBF;
  }
  if (b < 0x80) return;
  if (b >= 0xC2 && b <= 0xDF) {
    needed_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    needed_ = 2;
    if (b == 0xE0) low_ = 0xA0;   // below: overlong
    if (b == 0xED) high_ = 0x9F;  // above: surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    needed_ = 3;
    if (b == 0xF0) low_ = 0x90;   // below: overlong
    if (b == 0xF4) high_ = 0x8F;  // above: beyond U+10FFFF
  } else {
    ++ill_formed_;  // a continuation byte with no lead, C0, C1, F5-FF
    return;
  }
  taken_ = 1;
}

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

// The decoder as a table, one look-up a byte, for texts whose groups of 64
// are not plain UTF-8 (a Windows-1251 text has a letter in nearly every
// one): an entry holds the next state, the ill-formed bytes it settles (an
// open sequence that the byte cuts short, and the byte itself when it
// starts nothing) and whether it completes a well-formed sequence. A state
// is the bytes still to come, their first one's range, and the bytes taken.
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

}  // namespace

// A group of 64 bytes in which every lead claims its continuation bytes and
// every continuation byte is claimed, with no sequence reaching past it, is
// counted at once; any other group through the table.
Utf8Counts count_utf8(const unsigned char* text, std::size_t size) {
  Utf8Counts counts;
  std::size_t i = 0;
  unsigned state = 0;
  while (i < size) {
    if (state == 0 && i + 64 <= size) {
      const Utf8Masks masks = utf8_masks_64(text + i);
      const std::uint64_t claimed = (masks.leads << 1) | (masks.leads_of_three << 1) | (masks.leads_of_three << 2);
      const bool open_at_end = ((masks.leads | masks.leads_of_three) >> 63) != 0 || ((masks.leads_of_three >> 62) & 1) != 0;
      if (masks.other == 0 && masks.continuations == claimed && !open_at_end) {
        counts.well_formed += static_cast<std::uint64_t>(std::popcount(masks.leads | masks.leads_of_three));
        i += 64;
        continue;
      }
    }
    const std::size_t end = i + 64 < size ? i + 64 : size;
    std::uint64_t ill = 0;
    std::uint64_t well = 0;
    for (; i < end; ++i) {
      const std::uint16_t entry = DECODER[state][text[i]];
      state = entry & 15u;
      ill += (entry >> 4) & 15u;
      well += entry >> 8;
    }
    counts.ill_formed += ill;
    counts.well_formed += well;
  }
  counts.ill_formed += static_cast<std::uint64_t>(DECODER_STATES[state].taken);
  return counts;
}

bool has_ill_formed_byte(const unsigned char* text, std::size_t size) {
  for (std::size_t i = 0; i < size;) {
    if (text[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = well_formed_length(text + i, size - i);
    if (length == 0) return true;
    i += length;
  }
  return false;
}

void refold_utf8_word(unsigned char* word, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (word[i] < 0xC0) continue;  // ASCII, already folded, or a continuation byte
    std::size_t continuations = 0;
    while (i + 1 + continuations < length && continuations < 3 && word[i + 1 + continuations] >= 0x80 &&
           word[i + 1 + continuations] <= 0xBF) {
      ++continuations;
    }
    if (continuations != 1) {
      i += continuations;  // a lead of three or four bytes, which the folding left alone
      continue;
    }
    // A two-byte sequence: its lead was 0xC0-0xDF and was folded to 0xE0-0xFF.
    const unsigned lead = word[i] - 0x20u;
    const unsigned code = ((lead & 0x1Fu) << 6) | (word[i + 1] & 0x3Fu);
    const unsigned folded = code >= 0x410 && code <= 0x42F ? code + 0x20 : code;
    word[i] = static_cast<unsigned char>(0xC0 | (folded >> 6));
    word[i + 1] = static_cast<unsigned char>(0x80 | (folded & 0x3F));
    ++i;
  }
}

// Only a well-formed D0 90-AF is a capital; D0 followed by a continuation
// byte always is one, whatever comes before it, as D0 is no continuation.
void fold_stray_utf8_word(unsigned char* word, std::size_t length) {
  for (std::size_t i = 0; i < length;) {
    const std::size_t sequence = word[i] < 0x80 ? 1 : well_formed_length(word + i, length - i);
    if (sequence == 0) {
      ++i;  // an ill-formed byte stays as it came
      continue;
    }
    if (sequence == 2 && word[i] == 0xD0) {
      if (word[i + 1] >= 0x90 && word[i + 1] <= 0x9F) {
        word[i + 1] = static_cast<unsigned char>(word[i + 1] + 0x20);
      } else if (word[i + 1] >= 0xA0 && word[i + 1] <= 0xAF) {
        word[i] = 0xD1;
        word[i + 1] = static_cast<unsigned char>(word[i + 1] - 0x20);
      }
    }
    i += sequence;
  }
}

namespace {

// One entry's final form, in place; returns its length.
std::size_t settle_word(char* stored, bool utf8) {
  auto* word = reinterpret_cast<unsigned char*>(stored);
  std::size_t length = std::strlen(stored);
  if (length > 0 && word[0] == STRAY_MARK) {
    std::memmove(word, word + 1, length - 1);
    word[--length] = 0;
    if (utf8) {
      fold_stray_utf8_word(word, length);
    } else {
      for (std::size_t i = 0; i < length; ++i) word[i] = fold_byte(word[i]);
    }
  } else if (utf8) {
    refold_utf8_word(word, length);
  }
  return length;
}

}  // namespace

// The words are settled and hashed a batch ahead of their look-up, and
// their slots fetched meanwhile, so that the look-ups do not each wait for
// memory.
bool settle_entries(Dictionary& d, WordIndex& index, bool utf8) {
  if (!index.clear_for(d.size)) return false;
  constexpr std::size_t BATCH = 16;
  std::uint32_t hashes[BATCH];
  std::uint64_t prefixes[BATCH];
  std::size_t kept = 0;
  for (std::size_t first = 0; first < d.size; first += BATCH) {
    const std::size_t n = std::min(BATCH, d.size - first);
    for (std::size_t k = 0; k < n; ++k) {
      if (k + 4 < n) __builtin_prefetch(d.words[first + k + 4]);
      const std::size_t length = settle_word(d.words[first + k], utf8);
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
