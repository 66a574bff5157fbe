// The n-grams of a text counted in parts, gathered into those of the whole
// on several threads. Each part's distinct sequences go by the hash of their
// words' bytes to shards; each shard, on a thread of its own, counts its
// sequences part after part, noting where each was first found (its part,
// and its place among the part's); at the end every part writes out, on the
// threads again, the sequences it was first to find, at their place in the
// order of first occurrence of the whole. No sequence is handled more than
// once a part, and the result is that of one counter reading the whole.
#pragma once

#include <memory>
#include <vector>

#include "dictionary/dictionary.h"
#include "ngrams/ngrams.h"

/// The sequences of `counters`, each of a part of the text in the text's
/// order, together into `result` on up to `jobs` threads; the counters are
/// released. Throws std::bad_alloc when memory runs out.
void gather_ngrams(std::vector<std::unique_ptr<NgramCounter>>& counters, unsigned jobs, bool utf8, Dictionary& result);
