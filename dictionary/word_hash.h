// Words as eight-byte numbers: loading, hashing and comparing them eight
// bytes at a time. Everything here is small and sits in the
// builder's inner loop, so it is all inline.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dictionary/wide_math.h"

// Eight bytes as a little-endian number: the first byte is the lowest.
inline std::uint64_t load_8(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, v >>= 8) swapped = (swapped << 8) | (v & 0xFF);
    v = swapped;
  }
  return v;
}

// The low `n` bytes (n below 8) of a little-endian number.
inline std::uint64_t low_bytes(std::uint64_t v, std::size_t n) { return v & ((std::uint64_t{1} << (8 * n)) - 1); }

// A stored word takes its bytes and its terminator rounded up to whole
// eights, zeros after the terminator, so that it can be compared eight bytes
// at a time.
inline std::size_t stored_size_of(std::size_t length) { return (length + 8) & ~std::size_t{7}; }

// Whether the stored word equals the word of `length` bytes (eight or more)
// at `key` past their first eight bytes, which are equal: eight bytes at a
// time, up to the eight that hold the key's terminator. A shorter stored
// word differs in the eight that hold its own terminator, which is as far
// as it is read.
inline bool same_rest(const char* stored, const unsigned char* key, std::size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(stored);
  std::size_t i = 8;
  for (; i + 8 <= length; i += 8) {
    if (load_8(s + i) != load_8(key + i)) return false;
  }
  return load_8(s + i) == low_bytes(load_8(key + i), length - i);
}

// The first eight bytes of a word of `length` bytes at `key`, zeros after a
// shorter one: what the index keeps of it. Eight bytes are readable at `key`.
inline std::uint64_t prefix_of(const unsigned char* key, std::size_t length) {
  const std::uint64_t first = load_8(key);
  return length >= 8 ? first : low_bytes(first, length);
}

// The hash of a folded word, keyed afresh in every run, so that no text can be
// made whose words all land on a few slots of the index: its bytes taken eight
// at a time as little-endian numbers, each mixed into the state by a 128-bit
// product with the key's multiplier folded to 64 bits; the last bytes, fewer
// than eight, are mixed in with the length. Without the key, which the
// program takes from the system's random numbers, the slot of a word cannot
// be foreseen, nor can two words be made to share one. A fixed seed is not
// enough where each step can be undone: a change in the top bit of eight
// bytes then goes through a 64-bit multiplication as a change in the top bit
// whatever the seed, and is cancelled in the next eight, so that texts of
// words that all share their hash can be made once for every run. The upper
// half of the product takes in the change as a sum with the unknown key, and
// the fold mixes it back into every bit.
struct WordHashKey {
  std::uint64_t start = 0;
  std::uint64_t multiplier = 1;  // odd, with a high bit set
  std::uint64_t finish = 1;      // likewise

  /// A key made from 64 random bits.
  static WordHashKey from_seed(std::uint64_t seed) {
    // Three words of one seed, spread apart by splitmix64's steps.
    auto next = [&seed] {
      seed += 0x9E3779B97F4A7C15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      return z ^ (z >> 31);
    };
    WordHashKey key;
    key.start = next();
    key.multiplier = next() | 0x8000000000000001ULL;
    key.finish = next() | 0x8000000000000001ULL;
    return key;
  }
};

// The 128-bit product of two numbers, its halves added by exclusive or.
inline std::uint64_t fold_product(std::uint64_t a, std::uint64_t b) {
  const WideNumber product = multiply_wide(a, b);
  return product.low ^ product.high;
}

// The hash of a word of `length` bytes at `key`, with eight bytes readable
// past every whole eight of the word (as they are in a stored word, in the
// scratch buffer and in a folded piece).
inline std::uint32_t hash_word(const unsigned char* key, std::size_t length, const WordHashKey& hash_key) {
  std::uint64_t state = hash_key.start;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) state = fold_product(state ^ load_8(key + i), hash_key.multiplier);
  const std::uint64_t tail = low_bytes(load_8(key + i), length - i);
  return static_cast<std::uint32_t>(fold_product(state ^ tail ^ length, hash_key.finish));
}
