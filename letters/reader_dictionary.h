// The dictionary and the counts of a text under the reader's word rule
// (letters/reader_words.h).
#pragma once

#include <cstddef>

#include "dictionary/dictionary.h"
#include "letters/reader_words.h"

class WordCounter;

/// Builds the dictionary of the text's words, folded, in the order of their
/// first occurrence, into `result` (its earlier entries released first); its
/// words are in the text's encoding. On failure `result` holds no storage.
BuildStatus build_reader_dictionary(const unsigned char* text, std::size_t size, LetterRule rule,
                                    Dictionary& result);

/// Counts the text's words, folded, into `counter`, after what it holds;
/// false when a new entry finds no memory, with the counter saying which.
bool count_reader_words_into(const unsigned char* text, std::size_t size, LetterRule rule, WordCounter& counter);
