// Finding the members of a character class 32 or 64 bytes at a time, for the
// loops that would otherwise look up every byte of a text in a table.
//
// On x86-64 processors with AVX2 a class is tested with two 16-entry tables,
// one for the low and one for the high half of each byte; elsewhere, and for a
// class the two tables cannot hold, every byte is looked up in the class's own
// table. Both give the same bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text_stats/char_classes.h"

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

/// Counts the bytes of `text` that are not members and follow a member (or,
/// for the first byte, follow a member when `*after_member` is true). Leaves
/// in `*after_member` whether the last byte was a member.
std::uint64_t count_run_starts(const ByteClass& members, const unsigned char* text, std::size_t size,
                               bool* after_member);

/// True when this processor runs the AVX2 loops; false makes every loop take
/// the table (for tests that compare the two).
bool vector_loops_enabled();
void enable_vector_loops(bool enabled);
