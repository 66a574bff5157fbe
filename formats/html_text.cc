/*
 * Turns input bytes, code points and numbers into text for the HTML report. Text passes through
 * put_code one character at a time, whether it came as Windows-1251, UTF-8 or a single code point,
 * so escaping is decided in one place. Numbers are printed by to_chars, which ignores the locale;
 * the locale's marks are then put in from NumberMarks.
 */
#include "formats/html_text.h"

#include <charconv>
#include <cmath>

#include "dictionary/utf8.h"
#include "dictionary/windows_1251.h"
#include "letters/utf8_decoding.h"

namespace {

void put_code(char32_t code, std::string* out) {
  switch (code) {
    case '&': *out += "&amp;"; return;
    case '<': *out += "&lt;"; return;
    case '>': *out += "&gt;"; return;
    case '"': *out += "&quot;"; return;
    case '\'': *out += "&#39;"; return;
    // Caught ahead of the test for codes below 0x20, which would turn a tab into the symbol
    // U+2409.
    case '\t':
    case '\n':
    case '\r': *out += ' '; return;
    default: break;
  }
  if (code < 0x20) {
    code += 0x2400;
  } else if (code == 0x7F) {
    code = 0x2421;
  } else if ((code >= 0x80 && code < 0xA0) || code >= STRAY_BYTE || (code >= 0xFDD0 && code <= 0xFDEF) ||
             (code & 0xFFFE) == 0xFFFE) {
    // Neither the C1 controls nor the noncharacters belong in a page.
    code = 0xFFFD;
  }
  char bytes[4];
  out->append(bytes, encode_utf8(code, bytes));
}

}  // namespace

std::string html_text(std::string_view bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size());
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    if (!utf8) {
      put_code(windows_1251_code_point(text[i++]), &out);
      continue;
    }
    const DecodedCharacter c = decode_utf8(text + i, bytes.size() - i);
    i += c.bytes;
    put_code(c.code, &out);
  }
  return out;
}

std::string html_character(char32_t code) {
  std::string out;
  put_code(code, &out);
  return out;
}

std::string grouped(const NumberMarks& marks, std::uint64_t number) {
  const std::string digits = std::to_string(number);
  // A group size of 0 means no grouping; it has to leave here because the loop takes a remainder
  // by it.
  if (marks.group_size == 0) return digits;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Goes by the digits still to come: 1234567 in groups of 3 gets marks at i = 1 (6 left) and i
    // = 4 (3 left). Without i > 0, 999 would start with a mark.
    if (i > 0 && (digits.size() - i) % marks.group_size == 0) out += marks.group;
    out += digits[i];
  }
  return out;
}

std::string decimal(const NumberMarks& marks, double number, int places) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, places);
  const std::string plain(text, result.ptr);
  const std::size_t point = plain.find('.');
  const std::string whole = plain.substr(0, point);
  // The minus is set aside because grouped takes an unsigned number; -0.954 keeps it although its
  // whole part is 0.
  std::string out = whole[0] == '-' ? "-" + grouped(marks, std::stoull(whole.substr(1)))
                                    : grouped(marks, std::stoull(whole));
  if (point != std::string::npos) out += marks.decimal + plain.substr(point + 1);
  return out;
}

std::string coordinate(double number) {
  char text[64];
  // Rounding first sends 3.25 to 3.3; to_chars alone would settle that tie on the even digit, 3.2.
  const auto result = std::to_chars(text, text + sizeof text, std::round(number * 10) / 10,
                                    std::chars_format::fixed, 1);
  std::string out(text, result.ptr);
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  // -0.01 rounds to negative zero, which has lost its ".0" by now and would read "-0".
  return out == "-0" ? "0" : out;
}

std::string_view page_label(const char* label) {
  const std::string_view text = translated(std::string_view(label));
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = well_formed_length(bytes + i, text.size() - i);
    if (length == 0) return label;
    i += length;
  }
  return text;
}
