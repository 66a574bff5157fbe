// The concordance's lines: for a person, aligned on the word, and as
// tab-separated values and JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class OutputStream;

/// One occurrence as the text spells it; the line ends and tabs of its
/// context are written as blanks.
struct ConcordanceLine {
  std::string_view file;  // as given; "-" for standard input
  std::uint64_t line;
  std::size_t offset;     // of the word, in bytes from the text's start
  std::string_view left;
  std::string_view word;
  std::string_view right;
  bool utf8;              // the text's encoding; else Windows-1251
};

/// The lines in pieces, in their order: each piece is made on a thread of
/// its own and the pieces written one after another.
class LinePieces {
 public:
  virtual ~LinePieces() = default;
  virtual std::size_t pieces() const = 0;
  virtual std::size_t lines_in(std::size_t piece) const = 0;
  virtual ConcordanceLine line(std::size_t piece, std::size_t i) const = 0;
};

/// "file:line: left word right", the file and line padded to one width, the
/// left context right-aligned to another, so that the words stand in one
/// column; the word followed by the text after it as it is, punctuation
/// and all; the text's own bytes.
bool write_concordance_columns(const LinePieces& lines, unsigned jobs, OutputStream& out);

/// "file<TAB>line<TAB>left<TAB>word<TAB>right" a line; control bytes and
/// backslashes written with C's escapes, as the dictionary's tsv writes them.
bool write_concordance_tsv(const LinePieces& lines, unsigned jobs, OutputStream& out);

/// A JSON array of objects with "file", "line", "offset", "left", "word" and
/// "right", in UTF-8.
bool write_concordance_json(const LinePieces& lines, unsigned jobs, OutputStream& out);

/// Each made on up to `jobs` threads, a piece of the lines at a time.
