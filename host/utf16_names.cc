/*
 * Turns names from UTF-16 into UTF-8 and back, one code point at a time: each direction decodes a
 * code point and hands it to a small helper that appends it in the other encoding. Neither
 * direction rejects surrogate code points, which is what lets a lone one survive the round trip.
 */
#include "host/utf16_names.h"

#include "host/utf8_encoding.h"

namespace {

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf8(std::string& out, char32_t code) {
  unsigned char bytes[4];
  out.append(reinterpret_cast<const char*>(bytes), put_utf8(code, bytes));
}

void append_utf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
    return;
  }
  // The 20 bits left are split into two halves of ten: U+1F600 leaves 0xF600, giving D83D and
  // DE00.
  code -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (code >> 10));
  out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

// Appends the UTF-16 of `name` to `utf16`; false at the first byte that is
// no UTF-8.
bool append_utf16_of(std::string_view name, std::u16string& utf16) {
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    std::size_t length = 1;
    char32_t code = lead;
    char32_t least = 0;  // below it, the sequence is longer than it need be
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
      least = 0x10000;
    } else if (lead >= 0x80) {
      // Stray continuation bytes end up here, and so do C0, C1 and F5 to FF, which the ranges
      // above leave out.
      return false;
    }
    if (name.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, under its least of 0x800, and F4 90 80 80 to 0x110000; ED A0 80
    // passes as D800.
    if (code < least || code > 0x10FFFF) return false;
    append_utf16(utf16, code);
    i += length;
  }
  return true;
}

}  // namespace

std::string utf8_of_utf16(std::u16string_view name) {
  std::string utf8;
  utf8.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t code = name[i];
    if (is_high_surrogate(code) && i + 1 < name.size() && is_low_surrogate(name[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    }
    append_utf8(utf8, code);
  }
  return utf8;
}

bool utf16_of_utf8(std::string_view name, std::u16string& utf16) {
  utf16.clear();
  utf16.reserve(name.size());
  if (append_utf16_of(name, utf16)) return true;
  // Drops what was converted before the bad byte.
  utf16.clear();
  return false;
}
