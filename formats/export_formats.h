// The dictionary in the forms other programs read: tab-separated values, CSV
// and JSON. Each writes the entries in their current order and returns false
// if a write failed.
#pragma once

#include <string_view>

#include "dictionary/dictionary.h"

class BufferedWriter;
class OutputStream;

/// A line "count<TAB>word" per entry, LF line ends, no header; the words keep
/// the text's own bytes, but for their control bytes and backslashes, which
/// are written with C's escapes (c_escaped), so that a word ending in a CR is
/// not read as the same word without it.
bool write_tsv(const Dictionary& dictionary, OutputStream& out);

/// RFC 4180: a header line "word,count" (`key` for word: "ngram" for the
/// n-grams), a line per entry, CR LF line ends; a
/// word with a comma, a quote, a CR or an LF is quoted, its quotes doubled.
/// The words keep the text's own bytes.
bool write_csv(const Dictionary& dictionary, OutputStream& out, const char* key = "word");

/// One JSON array of {"word": ..., "count": ...} objects (`key` for word), in UTF-8: the words
/// of a Windows-1251 text are converted, and a byte that is no character
/// becomes U+FFFD; quotes, backslashes and control bytes are escaped.
bool write_json(const Dictionary& dictionary, OutputStream& out, const char* key = "word");

/// A JSON string of `text`, quoted, in UTF-8 as write_json writes a word:
/// a `utf8` text's stray bytes as U+FFFD, a Windows-1251 text converted.
void write_json_string(BufferedWriter& out, std::string_view text, bool utf8);
