// The characters of Windows-1251, for writing its words as Unicode.
#pragma once

#include <cstddef>

/// The Unicode code point of a Windows-1251 byte; U+FFFD for 0x98, which
/// stands for no character.
char32_t windows_1251_code_point(unsigned char byte);

/// Writes `code_point` as UTF-8 into `out` (room for 4 bytes); returns how
/// many bytes it took.
std::size_t encode_utf8(char32_t code_point, char* out);
