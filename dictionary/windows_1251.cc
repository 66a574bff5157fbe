/*
 * Rewrites a Windows-1251 word as UTF-8, replacing whatever `out` held.
 */
#include "dictionary/windows_1251.h"

#include "host/utf8_encoding.h"

std::size_t encode_utf8(char32_t code_point, char* out) {
  return put_utf8(code_point, reinterpret_cast<unsigned char*>(out));
}

void windows_1251_to_utf8(std::string_view word, std::string& out) {
  out.clear();
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    // 0x98 is copied raw, not written as U+FFFD, so it stays an ill-formed byte in the output.
    if (byte < 0x80 || byte == 0x98) {
      out.push_back(c);
    } else {
      char encoded[4];
      out.append(encoded, encode_utf8(windows_1251_code_point(byte), encoded));
    }
  }
}
