// The reader's word rule over a text all of ASCII, where it reads the same in
// either encoding and every word is letters (A-Z, a-z, and 0-9 with
// `digits`) with an apostrophe or a hyphen between two of them: its words
// found 64 bytes at a time from masks of those bytes, and folded all at once.
#pragma once

#include <cstddef>
#include <memory>

class WordCounter;

/// Where the text's folded bytes are put; kept from text to text.
struct AsciiScratch {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t capacity = 0;
};

/// Counts the words of the text of `size` bytes, each below 0x80, folded,
/// into `counter`, after what it holds, as ReaderWords reads them; false
/// when a new entry finds no memory, with the counter saying which. Throws
/// std::bad_alloc when the scratch finds none.
bool count_ascii_words_into(const unsigned char* text, std::size_t size, bool digits, WordCounter& counter,
                            AsciiScratch& scratch);
