// One character of a UTF-8 text at a time, for the reader's word rule and the
// character frequencies. A byte that starts no well-formed sequence (no
// overlong form, no surrogate, nothing above U+10FFFF, none cut short) is a
// stray byte of its own, and the next byte starts afresh.
#pragma once

#include <cstddef>

#include "host/utf8_encoding.h"

/// A stray byte b is told apart from every code point as STRAY_BYTE + b.
inline constexpr char32_t STRAY_BYTE = 0x110000;

struct DecodedCharacter {
  char32_t code;
  std::size_t bytes;  // 1 to 4
};

/// The character at `text`, of which `size` bytes (at least one) are left.
inline DecodedCharacter decode_utf8(const unsigned char* text, std::size_t size) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return {lead, 1};
  auto continues = [&](std::size_t i, unsigned char low, unsigned char high) {
    return i < size && text[i] >= low && text[i] <= high;
  };
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (continues(1, 0x80, 0xBF)) return {static_cast<char32_t>((lead & 0x1F) << 6 | (text[1] & 0x3F)), 2};
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (continues(1, low, high) && continues(2, 0x80, 0xBF)) {
      return {static_cast<char32_t>((lead & 0x0F) << 12 | (text[1] & 0x3F) << 6 | (text[2] & 0x3F)), 3};
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (continues(1, low, high) && continues(2, 0x80, 0xBF) && continues(3, 0x80, 0xBF)) {
      return {static_cast<char32_t>((lead & 0x07) << 18 | (text[1] & 0x3F) << 12 | (text[2] & 0x3F) << 6 |
                                    (text[3] & 0x3F)),
              4};
    }
  }
  return {STRAY_BYTE + lead, 1};
}
