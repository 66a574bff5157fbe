// The n-grams of a text by the Unicode rules (--unicode): its words and
// sentences as segmentation/unicode_word_stream.h reads them.
#pragma once

#include <cstddef>

#include "ngrams/ngrams.h"
#include "segmentation/unicode_words.h"

/// The n-grams of one text into `counter`, after those it holds; the text's
/// end ends a sequence. UNICODE_DONE, or why the words stopped. Throws
/// std::bad_alloc when the counter finds no memory.
UnicodeStatus count_unicode_ngrams(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                   NgramCounter& counter);
