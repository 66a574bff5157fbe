// A Windows-1251 text as ICU reads a text, through a UText whose positions
// are byte offsets in the text. Only with ICU.
#pragma once

#if defined(TEXTAN_HAVE_ICU)

#include <unicode/utext.h>

#include <cstdint>

/// Opens the `length` bytes at `text` for ICU, read only; the text must
/// outlive the UText, which utext_close gives back.
UText* open_windows_1251(const unsigned char* text, int64_t length, UErrorCode* status);

#endif
