// The dictionary in the forms other programs read: tab-separated values, CSV
// and JSON. Each writes the entries in their current order and returns false
// if a write failed. A dictionary that keeps its ranges (the number of texts
// each word occurs in) writes them too, after the count.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dictionary/dictionary.h"

class BufferedWriter;
class OutputStream;

/// A line "count<TAB>word" (or "count<TAB>range<TAB>word") per entry, LF line
/// ends, no header; the words keep the text's own bytes, but for their
/// control bytes and backslashes, which are written with C's escapes
/// (c_escaped), so that a word ending in a CR is not read as the same word
/// without it. With `jobs` above 1, a large dictionary's lines are made on
/// that many threads, stretch by stretch, and written in order: the same bytes.
bool write_tsv(const Dictionary& dictionary, OutputStream& out, unsigned jobs = 1);

/// RFC 4180: a header line "word,count" (or "word,count,files"), a line per
/// entry, CR LF line ends; a word with a comma, a quote, a CR or an LF is
/// quoted, its quotes doubled. The words keep the text's own bytes.
/// `key` names the entries' column or key instead of "word" ("ngram").
/// `jobs` as for write_tsv.
bool write_csv(const Dictionary& dictionary, OutputStream& out, std::string_view key = "word", unsigned jobs = 1);

/// One JSON array of {"word": ..., "count": ...} objects (with "files": ...
/// after the count where the ranges are kept), in UTF-8: the words of a
/// Windows-1251 text are converted; quotes, backslashes and control bytes
/// are escaped. A byte that is no character (a stray byte of a UTF-8 text,
/// 0x98 of a Windows-1251 one) is written as the lone surrogate \udc80 to
/// \udcff of its value, as Python's "surrogateescape" reads it, so that no
/// two entries carry the same string and the bytes can be read back. `jobs`
/// as for write_tsv.
bool write_json(const Dictionary& dictionary, OutputStream& out, std::string_view key = "word", unsigned jobs = 1);

/// A JSON string of `text`, quoted, as write_json writes a word of a text
/// in UTF-8 (`utf8`) or Windows-1251.
void write_json_text(BufferedWriter& out, std::string_view text, bool utf8);

/// A field of a tsv line, control bytes and backslashes with C's escapes
/// (c_escaped), as a word of write_tsv; one of a csv line, quoted where it
/// holds a comma, a quote, a CR or an LF, as a word of write_csv.
void write_tsv_field(BufferedWriter& out, std::string_view field);
void write_csv_field(BufferedWriter& out, std::string_view field);

/// The dictionary of one file of several, and the file's name as given.
struct FileDictionary {
  std::string file;
  Dictionary dictionary;
};

/// Each file's dictionary after the other's, in the order given, written a
/// file at a time as the files come: tsv lines "file<TAB>count<TAB>word" (the
/// name escaped as a word is), csv under the header "file,word,count" (with
/// ",files" where the first file keeps its ranges), and a JSON array of
/// {"file": ..., "words": [...]} objects, each "words" as write_json writes
/// them.
enum PerFileForm { PER_FILE_TSV, PER_FILE_CSV, PER_FILE_JSON };

class PerFileWriter {
 public:
  PerFileWriter(OutputStream& out, PerFileForm form, std::string_view key = "word");
  PerFileWriter(const PerFileWriter&) = delete;
  PerFileWriter& operator=(const PerFileWriter&) = delete;
  ~PerFileWriter();

  /// Writes a file's lines (per_file_lines) after the files before it, and
  /// hands them to the stream; `ranges`: whether its entries keep their
  /// ranges.
  void add_lines(std::string_view lines, bool ranges);
  /// Ends the output; true when all of it was written.
  bool finish();

 private:
  void begin(bool ranges);

  std::unique_ptr<BufferedWriter> out_;
  PerFileForm form_;
  std::string key_;
  std::size_t files_ = 0;
};

/// What PerFileWriter writes of `file` between those of the files before
/// and after it.
std::string per_file_lines(const FileDictionary& file, PerFileForm form, std::string_view key = "word");
