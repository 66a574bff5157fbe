// The names of Windows, in UTF-16, and the program's own, in UTF-8.
//
// Windows hands the command line over in UTF-16 and names its files in UTF-16;
// everything above the host works in UTF-8. A Windows name may hold a lone
// surrogate, which no UTF-8 can hold: it is written as the three bytes UTF-8
// would give its code point (ED A0 80 to ED BF BF), the way known as WTF-8, so
// that such a file still opens and the name comes back to the same UTF-16.
// Nothing is replaced or dropped either way.
#pragma once

#include <string>
#include <string_view>

/// The UTF-8 of a UTF-16 name, a lone surrogate in its three bytes.
std::string utf8_of_utf16(std::u16string_view name);

/// The UTF-16 of a UTF-8 name, which may hold lone surrogates as utf8_of_utf16
/// writes them; false, with `utf16` left empty, for bytes that are no UTF-8:
/// a stray continuation byte, a sequence cut short or too long, a code point
/// above U+10FFFF.
bool utf16_of_utf8(std::string_view name, std::u16string& utf16);
