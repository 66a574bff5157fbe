// The dictionary of a text under the reader's word rule, read as it comes,
// in parts counted on several threads.
//
// The text is cut after a blank or a line end, where no word of the rule
// can go on (the rule looks behind no character, and past a joiner only to
// the next one), so each part's words are the words the whole text has
// there. Each thread counts the parts it takes in a table of its own; the
// tables are laid together part by part, so the entries come in the order
// of their first occurrence in the whole text, byte for byte as one thread
// counts them.
//
// The encoding is decided over the whole text, which is known only at its
// end: the parts are read as its first part decides, and from the first
// part with a byte from 0x80 up (before it, every byte reads alike either
// way) they are kept, to be read again should the whole text decide
// otherwise. A text all of ASCII is thus never held whole.
#pragma once

#include <cstddef>

#include "dictionary/dictionary.h"

class TextSource;

/// The bytes of a part, about; a part ends at the first blank or line end
/// from there. Tests make it small.
extern std::size_t reader_part_size;

/// Builds the dictionary of the source's text (a byte-order mark left out)
/// under the reader's rule, with 0-9 letters too where `digits`, on `jobs`
/// threads (one: the calling thread alone), into `result`, its earlier
/// entries released first: BUILD_DONE, BUILD_READ_ERROR when the source
/// ended by a read error, or the step that found no memory; on failure
/// `result` holds no storage.
BuildStatus build_reader_dictionary(TextSource& source, bool digits, unsigned jobs, Dictionary& result);
