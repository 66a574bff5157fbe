// The word and sentence counts as wc prints its counts: a line per file, the
// numbers right-aligned to one width, then the file's name.
#pragma once

#include <string>
#include <vector>

#include "text_stats/counts.h"

class OutputStream;

/// One line's counts and the name it ends with; no name for standard input.
struct CountLine {
  TextCounts counts;
  std::string name;
};

/// Writes each line with the words, the sentences or both, as `words` and
/// `sentences` ask, all numbers to the width of the widest, LF line ends; a
/// name that holds a control byte is written with C's escapes (c_escaped),
/// any other as it is. Returns false if a write failed.
bool write_count_lines(const std::vector<CountLine>& lines, bool words, bool sentences, OutputStream& out);
