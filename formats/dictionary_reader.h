// Reading back the dictionaries the command line writes, to merge them: tsv
// lines "count<TAB>word" or "count<TAB>files<TAB>word", and the JSON array
// of {"word": ..., "count": ...[, "files": ...]} objects, told apart by the
// first byte (a '[' starts JSON; a dictionary word never starts a tsv line).
#pragma once

#include <cstddef>
#include <string_view>

#include "corpus/corpus.h"

/// Hands every entry of the dictionary `text` to `sink` (a Corpus, say): its
/// count, and its range, or 1 where the dictionary keeps none (it stands for
/// one text); the words may lie in `text`, which is to stay as it is while
/// the sink holds them. Returns 0 when all of it was read, else the number
/// of the line, counted from 1, where the first thing that is not part of
/// such a dictionary is; the entries before it have been handed on then.
/// A tsv text is read on `jobs` threads, its entries handed on all the same
/// in their order, from the calling thread.
std::size_t read_dictionary(std::string_view text, EntrySink& sink, unsigned jobs = 1);
