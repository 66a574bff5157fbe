#include "dictionary/windows_1251.h"

#include "host/utf8_encoding.h"

std::size_t encode_utf8(char32_t code_point, char* out) {
  return put_utf8(code_point, reinterpret_cast<unsigned char*>(out));
}
