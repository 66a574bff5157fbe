// The dictionary file: a header naming the text and the order, then one line
// per entry, with CR LF line ends.
#pragma once

#include "dictionary/dictionary.h"

class OutputStream;

/// Writes the dictionary in its current order under a header naming `source`
/// (the input's name, or "klaviatura") and `order`; returns false if a write
/// failed.
bool write_dictionary_file(const Dictionary& dictionary, SortOrder order, const char* source, OutputStream& out);
