// Text and numbers as the HTML report writes them: every byte that came from
// the input escaped, so that it is shown and never read as markup, and the
// numbers in the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "language/language.h"

/// `bytes` as the text of an element or a quoted attribute: & < > " and '
/// as references; in UTF-8 (`utf8`) a stray byte as U+FFFD, otherwise each
/// byte as the Windows-1251 character it stands for; a control character as
/// the symbol of the Control Pictures block that names it (␀, ␛, ␡), a C1
/// control as U+FFFD; tab and line end as a blank.
std::string html_text(std::string_view bytes, bool utf8);

/// One character of --chars (letters/char_frequencies.h), escaped likewise.
std::string html_character(char32_t code);

/// A whole number with the locale's digit groups: 1 234 567.
std::string grouped(const NumberMarks& marks, std::uint64_t number);

/// A number with `places` decimals and the locale's marks: 1 234,57.
std::string decimal(const NumberMarks& marks, double number, int places);

/// A number as an SVG coordinate: one decimal, a full stop, whatever the
/// locale.
std::string coordinate(double number);

/// A label of the page in the user's language, or as written when the
/// translation is not UTF-8, as under a Windows-1251 locale.
std::string_view page_label(const char* label);
