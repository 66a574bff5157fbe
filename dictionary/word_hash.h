// Words as eight-byte numbers: loading, hashing and comparing them eight
// bytes at a time. Everything here is small and sits in the
// builder's inner loop, so it is all inline.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The hash of a folded word: its bytes taken eight at a time as little-endian
// numbers; the last bytes, fewer than eight, are mixed in with the length.
inline constexpr std::uint64_t HASH_SEED = 0x9E3779B97F4A7C15ULL;

inline std::uint64_t mix(std::uint64_t state, std::uint64_t chunk) {
  state = (state ^ chunk) * 0xBF58476D1CE4E5B9ULL;
  return state ^ (state >> 31);
}

inline std::uint32_t finish_hash(std::uint64_t state, std::uint64_t tail, std::size_t length) {
  return static_cast<std::uint32_t>(((state ^ tail ^ length) * 0xFF51AFD7ED558CCDULL) >> 32);
}

// The hash of a word of `length` bytes at `key`, with eight bytes readable
// past every whole eight of the word (as they are in a stored word, in the
// scratch buffer and in a folded piece).
inline std::uint32_t hash_word(const unsigned char* key, std::size_t length) {
  std::uint64_t state = HASH_SEED;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) state = mix(state, load_8(key + i));
  return finish_hash(state, low_bytes(load_8(key + i), length - i), length);
}
