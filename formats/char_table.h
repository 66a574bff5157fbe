// The character frequencies (--chars) in the forms other programs read. Each
// writes the entries in their order and returns false if a write failed.
#pragma once

#include <vector>

#include "host/host.h"
#include "letters/char_frequencies.h"

/// A line "count<TAB>char" per entry, LF line ends, no header. A blank and
/// the control characters are written as their code (U+0020, U+000A), a
/// stray byte as \xE9.
bool write_characters_tsv(const std::vector<CharCount>& characters, OutputStream& out);

/// A header line "char,code,count", then a line per entry with CR LF line
/// ends; the character as in the TSV form, quoted when it is a comma or a
/// quote; the code as U+0430, empty for a stray byte.
bool write_characters_csv(const std::vector<CharCount>& characters, OutputStream& out);

/// One JSON array of {"char": ..., "code": "U+0430", "count": ...} objects:
/// the character itself, escaped as JSON needs; a stray byte as the string
/// "\\xE9" with the code null.
bool write_characters_json(const std::vector<CharCount>& characters, OutputStream& out);
