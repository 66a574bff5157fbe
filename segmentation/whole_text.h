// A text read whole into memory for the analyses of --unicode, which segment
// it where it lies.
#pragma once

#include <cstdint>
#include <cstddef>

#include "segmentation/unicode_words.h"

class TextSource;

/// The texts read so far, one after another, and the byte-order marks left
/// out before them, which vote for UTF-8 as the dictionary's build counts
/// them.
struct WholeText {
  WholeText() = default;
  WholeText(const WholeText&) = delete;
  WholeText& operator=(const WholeText&) = delete;
  ~WholeText();

  /// Appends `count` bytes; throws std::bad_alloc when memory runs out.
  void append(const unsigned char* bytes, std::size_t count);

  unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::uint64_t marks = 0;
};

/// Reads the source to its end (a byte-order mark left out, the text mode
/// applied) onto the end of `text`, after a line end when it already holds
/// a text, so that a text's end ends its last word; returns false when the
/// source ended by a read error. Throws std::bad_alloc when memory runs out.
bool read_whole_text(TextSource& source, WholeText& text);

/// How a whole text is read, as the dictionary's build decides it
/// (decides_utf8), and UTF-8 when it has no ill-formed byte at all (ASCII
/// reads the same either way); else Windows-1251.
UnicodeEncoding encoding_of(const WholeText& text);
