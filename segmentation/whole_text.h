// A text read whole into memory for the analyses of --unicode, which segment
// it where it lies.
#pragma once

#include <string>

#include "segmentation/unicode_words.h"

class TextSource;

/// Reads the source to its end (a byte-order mark left out, the text mode
/// applied) onto the end of `text`, after a line end when `text` already
/// holds one, so that a text's end ends its last word; returns false when the
/// source ended by a read error. Throws std::bad_alloc when memory runs out.
bool read_whole_text(TextSource& source, std::string& text);

/// How a whole text is read, as the dictionary's build decides it: UTF-8 when
/// its well-formed UTF-8 sequences outnumber its stray bytes, or it has none
/// (ASCII reads the same either way), else Windows-1251.
UnicodeEncoding encoding_of(const std::string& text);
