// Telling a UTF-8 text from a Windows-1251 one, and folding the words of a
// UTF-8 text.
//
// The builder folds every text as Windows-1251 while it reads it (A-Z, and
// the capitals at 0xC0-0xDF), and learns only at the end whether the text was
// UTF-8: well-formed throughout, with at least one byte from 0x80 up. That
// folding changes UTF-8 lead bytes (0xC0-0xDF become 0xE0-0xFF), but it never
// makes two well-formed words equal: the number of continuation bytes after a
// lead tells which lead it was. So each word of a UTF-8 text can be restored
// and folded the UTF-8 way (A-Z, and А-Я, U+0410-U+042F, to а-я) at the end.
#pragma once

#include <cstddef>
#include <cstdint>

/// Checks a text, handed in pieces, for well-formed UTF-8 as Unicode defines
/// it: no overlong forms, no surrogates, nothing above U+10FFFF, no sequence
/// cut short.
class Utf8Check {
 public:
  /// Takes the next piece of the text.
  void add(const unsigned char* text, std::size_t size);
  /// One text of several has ended: a sequence it cut short is ill-formed.
  void end_text() {
    if (needed_ != 0) well_formed_ = false;
    needed_ = 0;
  }
  /// After the last piece: true when the whole text is UTF-8 with at least
  /// one byte from 0x80 up (a text of ASCII alone is not called UTF-8).
  bool is_utf8() const { return well_formed_ && needed_ == 0 && saw_non_ascii_; }
  /// After the last piece: true when no byte was ill-formed and no sequence
  /// was cut short (ASCII alone included).
  bool ended_well_formed() const { return well_formed_ && needed_ == 0; }
  /// True once a byte has shown that the text is not UTF-8.
  bool failed() const { return !well_formed_; }

 private:
  void step(unsigned char byte);

  bool well_formed_ = true;
  bool saw_non_ascii_ = false;
  int needed_ = 0;               // continuation bytes still to come
  unsigned char low_ = 0x80;     // the range of the next continuation byte,
  unsigned char high_ = 0xBF;    // narrower right after some leads
};

struct Dictionary;
struct WordIndex;

/// Folds every entry of a dictionary built from a UTF-8 text the UTF-8 way,
/// and merges the entries that become equal: the first keeps its place and
/// takes the others' counts, so the entries stay in the order of first
/// occurrence. The index is made anew for the merged entries. Returns false,
/// with the dictionary as it was, when there is no memory for the index.
bool refold_entries_as_utf8(Dictionary& dictionary, WordIndex& index);

/// Turns a word of a UTF-8 text, as the Windows-1251 folding left it, into
/// the word folded the UTF-8 way, in place; the length stays the same.
void refold_utf8_word(unsigned char* word, std::size_t length);
