// How a text read whole into memory (io/text_block.h) is read for the
// analyses of --unicode, which segment it where it lies.
#pragma once

#include "io/text_block.h"
#include "segmentation/unicode_words.h"

/// How a whole text is read, as the dictionary's build decides it
/// (decides_utf8), and UTF-8 when it has no ill-formed byte at all (ASCII
/// reads the same either way); else Windows-1251.
UnicodeEncoding encoding_of(const TextBlock& text);
