// Numbers of 128 bits as two halves of 64: the product of two 64-bit numbers
// and a 64-bit window into a pair of words. Where the compiler has a 128-bit
// integer (64-bit targets) it does the work; elsewhere (i686, armhf) the
// halves are worked out by hand, with the same results.
#pragma once

#include <cstdint>

struct WideNumber {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

/// The full product of `a` and `b` from four products of 32-bit halves.
constexpr WideNumber multiply_wide_by_halves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xFFFFFFFFu, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFFu, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  // The middle column: three numbers below 2^32 each, so no carry is lost.
  const std::uint64_t middle = (low_low >> 32) + (low_high & 0xFFFFFFFFu) + (high_low & 0xFFFFFFFFu);
  return {(middle << 32) | (low_low & 0xFFFFFFFFu),
          a_high * b_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32)};
}

/// The full product of `a` and `b`.
constexpr WideNumber multiply_wide(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return {static_cast<std::uint64_t>(product), static_cast<std::uint64_t>(product >> 64)};
#else
  return multiply_wide_by_halves(a, b);
#endif
}

/// The 64 bits from bit `shift` (0 to 63) on of the 128-bit number whose
/// halves are `low` and `high`.
constexpr std::uint64_t bits_of_pair(std::uint64_t low, std::uint64_t high, unsigned shift) {
  return shift == 0 ? low : (low >> shift) | (high << (64 - shift));
}
