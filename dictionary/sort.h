// Sorting the dictionary alphabetically, by count, or by range.
//
// Each sort gives exactly the order of an exchange sort that swaps neighbours
// only when they are strictly out of order: entries that compare equal keep
// the order they had, such as the alphabetical order of an earlier sort.
#pragma once

#include "dictionary/dictionary.h"

/// Reorders the entries into `order`, moving words and counts together; a
/// dictionary of 0 or 1 entries, and UNSORTED, leave them as they are, as a
/// sort by range leaves one that keeps no ranges.
void sort_dictionary(Dictionary& dictionary, SortOrder order);
