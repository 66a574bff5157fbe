// Code points written as UTF-8, for tests that make their texts character by
// character.
#pragma once

#include <string>

/// The UTF-8 bytes of a code point below U+110000, written as the encoding's
/// pattern says without judging it: a surrogate comes out as its three bytes.
inline std::string utf8_of(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

/// A text of code points in UTF-8.
inline std::string utf8_of(const std::u32string& codes) {
  std::string out;
  for (char32_t code : codes) out += utf8_of(code);
  return out;
}
