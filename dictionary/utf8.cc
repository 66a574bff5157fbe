#include "dictionary/utf8.h"

#include <cstdlib>
#include <cstring>

#include "dictionary/dictionary.h"
#include "dictionary/word_hash.h"
#include "dictionary/word_index.h"

namespace {

// True when none of the eight bytes has its top bit set.
bool all_ascii_8(const unsigned char* p) {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  return (eight & 0x8080808080808080ULL) == 0;
}

}  // namespace

// Runs of ASCII, the bulk of most texts, are passed over eight bytes at a
// time; a sequence open at the end of a piece goes on in the next.
void Utf8Check::add(const unsigned char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size && well_formed_) {
    if (needed_ == 0 && i + 8 <= size && all_ascii_8(text + i)) {
      i += 8;
    } else {
      step(text[i++]);
    }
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
    const std::uint32_t hash = hash_word(word, length);
    const std::uint64_t prefix = chunk_of(word, length);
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
