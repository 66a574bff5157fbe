#include "dictionary/utf8.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dictionary/dictionary.h"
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
// bytes before it, and every lead claims continuation bytes. A piece of 64
// that holds anything else (a four-byte sequence, E0 or ED, whose second
// byte is narrower, a byte that is never UTF-8), and the last bytes of a
// piece, take the byte-at-a-time way, which keeps the state of a sequence
// open at the end of a piece for the next.
void Utf8Check::add(const unsigned char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size && well_formed_) {
    if (i + 64 <= size && needed_ <= 2 && low_ == 0x80 && high_ == 0xBF) {
      const Utf8Masks masks = utf8_masks_64(text + i);
      const std::uint64_t carried = needed_ == 0 ? 0 : needed_ == 1 ? 1 : 3;  // continuations still owed
      const std::uint64_t claimed = (masks.leads << 1) | (masks.leads_of_three << 1) | (masks.leads_of_three << 2);
      if (masks.other == 0 && masks.continuations == (claimed | carried)) {
        saw_non_ascii_ |= (masks.leads | masks.leads_of_three | masks.continuations) != 0;
        // A lead in the last byte, or a three-byte lead in the one before,
        // leaves continuation bytes owed to the next piece.
        const std::uint64_t owes_one = (masks.leads >> 63) | ((masks.leads_of_three >> 62) & 1);
        needed_ = (masks.leads_of_three >> 63) != 0 ? 2 : static_cast<int>(owes_one);
        i += 64;
        continue;
      }
      for (const std::size_t end = i + 64; i < end && well_formed_;) step(text[i++]);
      continue;
    }
    step(text[i++]);
  }
}

void Utf8Check::step(unsigned char b) {
  if (needed_ > 0) {
    well_formed_ = b >= low_ && b <= high_;
    --needed_;
    low_ = 0x80;
    high_ = 0xBF;
    return;
  }
  if (b < 0x80) return;
  saw_non_ascii_ = true;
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
    well_formed_ = false;  // a continuation byte with no lead, C0, C1, F5-FF
  }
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

bool refold_entries_as_utf8(Dictionary& d, WordIndex& index) {
  if (!index.clear_for(d.size)) return false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < d.size; ++i) {
    auto* word = reinterpret_cast<unsigned char*>(d.words[i]);
    const std::size_t length = std::strlen(d.words[i]);
    refold_utf8_word(word, length);
    const std::uint32_t hash = hash_word(word, length, index.key);
    const std::uint64_t prefix = prefix_of(word, length);
    std::size_t same = kept;
    for (std::size_t at = hash & index.mask; index.slots[at].entry_plus_one != 0; at = (at + 1) & index.mask) {
      const std::size_t entry = index.slots[at].entry_plus_one - 1;
      if (index.slots[at].prefix() == prefix && std::strcmp(d.words[entry], d.words[i]) == 0) {
        same = entry;
        break;
      }
    }
    if (same < kept) {
      d.counts[same] += d.counts[i];
      std::free(d.words[i]);
    } else {
      index.insert(hash, prefix, kept);
      d.words[kept] = d.words[i];
      d.counts[kept] = d.counts[i];
      ++kept;
    }
  }
  for (std::size_t i = kept; i < d.size; ++i) {
    d.words[i] = nullptr;
    d.counts[i] = 0;
  }
  d.size = kept;
  return true;
}
