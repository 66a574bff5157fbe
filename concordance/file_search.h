// The concordance of a regular file by the dictionary's word rule, its
// batches read and searched by the threads themselves, each at its place in
// the file, so that no thread copies the text for another.
#pragma once

#include "concordance/stream_search.h"

class Finder;
class InputStream;

enum FileSearch {
  FILE_SEARCHED = 0,
  FILE_READ_ERROR = 1,
  FILE_NOT_SEARCHED = 2,  // a UTF-16 text, left to be read as it comes and decoded
};

/// Searches the text of `file`, read by the rules of a file's text (a
/// byte-order mark left out, each CR LF as LF, a byte 0x1A its end), on up
/// to `jobs` threads; `result` is as find_in_stream makes it. Throws
/// std::bad_alloc when memory runs out.
FileSearch find_in_file(InputStream& file, const Finder& finder, unsigned jobs, StreamedConcordance& result);
