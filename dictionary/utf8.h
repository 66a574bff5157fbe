// Telling a UTF-8 text from a Windows-1251 one, and folding the words of a
// UTF-8 text.
//
// A text is UTF-8 when its well-formed sequences of two to four bytes
// outnumber its ill-formed bytes: a Windows-1251 text fails at once, as its
// letters are hardly ever well-formed UTF-8, while a UTF-8 text with a few
// stray bytes (a Latin-1 letter pasted in, a damaged byte) passes. A byte is
// ill-formed when it belongs to no well-formed sequence, the text being
// decoded from its start as Unicode says: a sequence cut short leaves its
// bytes ill-formed and the byte that cut it starts afresh.
//
// The builder learns only at the end of a text which it was, so it keeps
// each word in a form from which either folding can be made. A word whose
// bytes are all well-formed is folded as Windows-1251 while it is read (A-Z,
// and the capitals at 0xC0-0xDF). That folding changes UTF-8 lead bytes
// (0xC0-0xDF become 0xE0-0xFF), but it never makes two well-formed words
// equal: the number of continuation bytes after a lead tells which lead it
// was. So each such word of a UTF-8 text can be restored and folded the
// UTF-8 way (A-Z, and А-Я, U+0410-U+042F, to а-я) at the end. A word with
// an ill-formed byte is kept as it came, A-Z alone folded, behind a marker
// byte (STRAY_MARK), and folded at the end the way the text turned out: as
// Windows-1251, or as UTF-8 with its ill-formed bytes left as they are.
#pragma once

#include <cstddef>
#include <cstdint>

/// Counts, in a text handed in pieces, the well-formed UTF-8 sequences of
/// two to four bytes and the ill-formed bytes, as Unicode defines them: no
/// overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut
/// short.
class Utf8Check {
 public:
  /// Takes the next piece of the text.
  void add(const unsigned char* text, std::size_t size);
  /// One text of several has ended: a sequence it cut short is ill-formed.
  void end_text() {
    ill_formed_ += taken_;
    needed_ = 0;
    taken_ = 0;
    low_ = 0x80;
    high_ = 0xBF;
  }
  /// After end_text: true when the well-formed sequences of two to four
  /// bytes outnumber the ill-formed bytes (a text of ASCII alone is not
  /// called UTF-8).
  bool is_utf8() const { return well_formed_ > ill_formed_; }
  /// The well-formed sequences of two to four bytes so far.
  std::uint64_t well_formed() const { return well_formed_; }
  /// The ill-formed bytes so far (after end_text, those of a cut sequence too).
  std::uint64_t ill_formed() const { return ill_formed_; }

 private:
  void step(unsigned char byte);

  std::uint64_t well_formed_ = 0;
  std::uint64_t ill_formed_ = 0;
  int needed_ = 0;               // continuation bytes still to come
  int taken_ = 0;                // the bytes of the open sequence so far
  unsigned char low_ = 0x80;     // the range of the next continuation byte,
  unsigned char high_ = 0xBF;    // narrower right after some leads
};

/// The well-formed sequences of two to four bytes and the ill-formed bytes
/// of a text taken whole, as Utf8Check counts them.
struct Utf8Counts {
  std::uint64_t well_formed = 0;
  std::uint64_t ill_formed = 0;
};
Utf8Counts count_utf8(const unsigned char* text, std::size_t size);

/// True when a text taken whole holds an ill-formed byte.
bool has_ill_formed_byte(const unsigned char* text, std::size_t size);

/// The length of the well-formed UTF-8 sequence of two to four bytes that
/// starts at `text` (of `size` bytes), or 0 when none starts there.
std::size_t well_formed_length(const unsigned char* text, std::size_t size);

/// The byte that starts the stored form of a word holding an ill-formed
/// byte. No other word starts with it: a word of well-formed bytes starts
/// with ASCII or a lead byte, which the Windows-1251 folding leaves at 0xE0
/// and above.
inline constexpr unsigned char STRAY_MARK = 0x80;

struct Dictionary;
struct WordIndex;

/// Gives every entry its final form once the build knows whether the text
/// was UTF-8: a word of well-formed bytes is folded again the UTF-8 way if it
/// was, a word kept behind STRAY_MARK is folded as the text turned out; the
/// entries that become equal are merged, the first keeping its place and
/// taking the others' counts, so the entries stay in the order of first
/// occurrence. The index is made anew for the merged entries. Returns false,
/// with the dictionary as it was, when there is no memory for the index.
bool settle_entries(Dictionary& dictionary, WordIndex& index, bool utf8);

/// Turns a word of a UTF-8 text, as the Windows-1251 folding left it, into
/// the word folded the UTF-8 way, in place; the length stays the same. The
/// word's bytes were all well-formed.
void refold_utf8_word(unsigned char* word, std::size_t length);

/// Folds a word, as it came with A-Z folded, the UTF-8 way in place: the
/// capitals А-Я among its well-formed sequences; its ill-formed bytes stay.
void fold_stray_utf8_word(unsigned char* word, std::size_t length);
