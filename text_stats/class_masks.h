// Finding the members of a character class 32 or 64 bytes at a time, for the
// loops that would otherwise look up every byte of a text in a table.
//
// On x86-64 processors with AVX2 a class is tested with two 16-entry tables,
// one for the low and one for the high half of each byte; elsewhere, and for a
// class the two tables cannot hold, every byte is looked up in the class's own
// table. Both give the same bits.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "text_stats/char_classes.h"
#include "text_stats/vectors.h"

/// A byte class as two 16-entry tables: byte b is a member when
/// low[b & 15] & high[b >> 4] is not zero. Each high half-byte that occurs
/// among the members gets a bit of its own, so a class whose members have at
/// most eight different high halves is held exactly.
struct NibbleClass {
  std::array<std::uint8_t, 16> low{};
  std::array<std::uint8_t, 16> high{};
  bool exact = false;  // false: the tables do not hold the class; use the table
};

constexpr NibbleClass make_nibble_class(const ByteTable& members) {
  NibbleClass nibbles;
  int bits_used = 0;
  for (int h = 0; h < 16; ++h) {
    bool any = false;
    for (int l = 0; l < 16; ++l) any = any || members[h * 16 + l];
    if (!any) continue;
    if (bits_used == 8) return NibbleClass{};
    auto bit = static_cast<std::uint8_t>(1u << bits_used++);
    nibbles.high[h] = bit;
    for (int l = 0; l < 16; ++l) {
      if (members[h * 16 + l]) nibbles.low[l] = static_cast<std::uint8_t>(nibbles.low[l] | bit);
    }
  }
  nibbles.exact = true;
  return nibbles;
}

/// A class with both of its forms.
struct ByteClass {
  const ByteTable* table;
  NibbleClass nibbles;

  explicit ByteClass(const ByteTable& members) : table(&members), nibbles(make_nibble_class(members)) {}
};

/// Sets bit i % 64 of masks[i / 64] when byte i of `text` is a member of the
/// class, and clears it otherwise; the bits past `size` in the last word are
/// set. `masks` has room for (size + 63) / 64 words.
void mark_members(const ByteClass& members, const unsigned char* text, std::size_t size, std::uint64_t* masks);

/// The first position from `from` on whose bit is `wanted` in the masks that
/// mark_members made of `size` bytes; `size` when there is none.
inline std::size_t next_with_bit(const std::uint64_t* masks, std::size_t from, std::size_t size, bool wanted) {
  const std::size_t words = (size + 63) / 64;
  const std::uint64_t flip = wanted ? 0 : ~std::uint64_t{0};
  std::size_t k = from / 64;
  if (k >= words) return size;
  std::uint64_t bits = (masks[k] ^ flip) & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++k == words) return size;
    bits = masks[k] ^ flip;
  }
  return std::min(size, k * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}


/// Counts the bytes of `text` that are not members and follow a member (or,
/// for the first byte, follow a member when `*after_member` is true). Leaves
/// in `*after_member` whether the last byte was a member.
std::uint64_t count_run_starts(const ByteClass& members, const unsigned char* text, std::size_t size,
                               bool* after_member);

/// Counts the sentences that start in `text`: its word bytes (outside
/// `separators`) that come first after a member of `ends` (every one of which
/// is a separator), or first in the text when `*after_end` is true on entry.
/// Leaves in `*after_end` whether no word byte came since the last member of
/// `ends`, or since the start.
std::uint64_t count_sentence_starts(const ByteClass& separators, const ByteClass& ends, const unsigned char* text,
                                    std::size_t size, bool* after_end);

/// Counts the bytes of `text` that are `byte`: a text's line ends, say.
std::uint64_t count_byte(const unsigned char* text, std::size_t size, unsigned char byte);
