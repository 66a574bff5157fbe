// The analyses of --unicode over the texts an analysis reads, for every front
// end: each text read whole, its encoding decided as the dictionary's build
// decides it, and then segmented by the Unicode rules.
#pragma once

#include "text_stats/counts.h"

struct AllocationBudget;
struct Dictionary;
class TextSequence;
class TextSource;

enum ReaderStatus {
  READER_DONE = 0,
  READER_READ_ERROR = 1,  // a text ended by a read error
  READER_NO_MEMORY = 2,   // the segmentation ran out of memory
  READER_ICU_FAILED = 3,  // ICU could not segment or fold the text
};

/// Reads the source to its end and counts its words, its sentences or both,
/// as `words` and `sentences` ask, into `counts`, on `jobs` threads (the
/// same counts as on one). Throws std::bad_alloc when there is no memory to
/// hold the text.
ReaderStatus count_as_a_reader(TextSource& source, bool words, bool sentences, TextCounts* counts,
                               unsigned jobs = 1);

/// Builds into `result` the dictionary of all the texts of `texts`, read to
/// their ends as one text in which each ends a word (unicode_build_dictionary
/// says how), on `jobs` threads. Throws std::bad_alloc when there is no
/// memory to hold the text.
ReaderStatus build_dictionary_as_a_reader(TextSequence& texts, Dictionary& result, AllocationBudget* budget = nullptr,
                                          unsigned jobs = 1);
/// The same for one text.
ReaderStatus build_dictionary_as_a_reader(TextSource& source, Dictionary& result, AllocationBudget* budget = nullptr,
                                          unsigned jobs = 1);
