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

/// A Windows-1251 text in UTF-8, by the code page's table; 0x98, which stands
/// for no character, is kept as the stray byte it is.
inline std::string utf8_of_windows_1251(const std::string& text) {
  static constexpr char32_t UPPER_HALF[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
      0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
      0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
      0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
      0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80 || b == 0x98) {
      out += c;
    } else {
      out += utf8_of(b >= 0xC0 ? static_cast<char32_t>(0x410 + (b - 0xC0)) : UPPER_HALF[b - 0x80]);
    }
  }
  return out;
}
