// The escaping rules of the output forms and of the command line's messages,
// so that a line another program reads carries every byte it counts, and a
// name echoed to a terminal cannot drive it.
#pragma once

#include <string>
#include <string_view>

/// `value` in at least `digits` hexadecimal digits, in capitals when `upper`
/// (0x41 as "41", U+0430 as "0430").
std::string hex_digits(unsigned value, int digits, bool upper);

/// True when `bytes` holds a control byte: one below 0x20, or 0x7F.
bool has_control_byte(std::string_view bytes);

/// `bytes` with C's escapes, as `sort`, `ls -b` and every C programmer read
/// them back: a tab as \t, a CR as \r, an LF as \n, a backslash as \\, every
/// other control byte as \x and two lower-case hexadecimal digits; every
/// other byte, those from 0x80 up among them, as it is.
std::string c_escaped(std::string_view bytes);

/// A name as a message shows it: as it is when it holds no control byte,
/// else between single quotes, as GNU's quotearg writes it: 'a\033b', each
/// control byte as a backslash and three octal digits (a tab as \t, a CR as
/// \r, an LF as \n), a backslash as \\ and a quote as \'.
std::string quoted_for_message(std::string_view name);
