// The dictionary in the forms other programs read: tab-separated values, CSV
// and JSON. Each writes the entries in their current order and returns false
// if a write failed. A dictionary that keeps its ranges (the number of texts
// each word occurs in) writes them too, after the count.
#pragma once

#include <span>
#include <string>

#include "dictionary/dictionary.h"

class OutputStream;

/// A line "count<TAB>word" (or "count<TAB>range<TAB>word") per entry, LF line
/// ends, no header; the words keep the text's own bytes, but for their
/// control bytes and backslashes, which are written with C's escapes
/// (c_escaped), so that a word ending in a CR is not read as the same word
/// without it.
bool write_tsv(const Dictionary& dictionary, OutputStream& out);

/// RFC 4180: a header line "word,count" (or "word,count,files"), a line per
/// entry, CR LF line ends; a word with a comma, a quote, a CR or an LF is
/// quoted, its quotes doubled. The words keep the text's own bytes.
bool write_csv(const Dictionary& dictionary, OutputStream& out);

/// One JSON array of {"word": ..., "count": ...} objects (with "files": ...
/// after the count where the ranges are kept), in UTF-8: the words of a
/// Windows-1251 text are converted; quotes, backslashes and control bytes
/// are escaped. A byte that is no character (a stray byte of a UTF-8 text,
/// 0x98 of a Windows-1251 one) is written as the lone surrogate \udc80 to
/// \udcff of its value, as Python's "surrogateescape" reads it, so that no
/// two entries carry the same string and the bytes can be read back.
bool write_json(const Dictionary& dictionary, OutputStream& out);

/// The dictionary of one file of several, and the file's name as given.
struct FileDictionary {
  std::string file;
  Dictionary dictionary;
};

/// Each file's dictionary after the other's, in the order given: tsv lines
/// "file<TAB>count<TAB>word" (the name escaped as a word is), csv under the
/// header "file,word,count", and a JSON array of {"file": ..., "words":
/// [...]} objects, each "words" as write_json writes them.
bool write_tsv_per_file(std::span<const FileDictionary> files, OutputStream& out);
bool write_csv_per_file(std::span<const FileDictionary> files, OutputStream& out);
bool write_json_per_file(std::span<const FileDictionary> files, OutputStream& out);
