// A text as the Unicode module hands it to ICU, shared by the module's own
// files: what ICU says of single characters, asked once; the text in
// pieces, each opened for ICU; the word segments of a piece; and the folding
// of one word. Only with ICU, and only inside segmentation/.
#pragma once

#if defined(TEXTAN_HAVE_ICU)

#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "segmentation/unicode_words.h"

// ---- Characters ----------------------------------------------------------------

/// Whether the tables of single characters could be made (ICU answered).
bool character_tables_ready();

/// The first letter or digit at or after `from` and before `end` in a piece,
/// or `end`.
int32_t find_letter_or_digit(const unsigned char* piece, int32_t from, int32_t end, UnicodeEncoding encoding);

/// A buffer of the program's own that grows as needed.
template <typename T>
struct Scratch {
  T* data = nullptr;
  std::size_t capacity = 0;
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { std::free(data); }
  bool reserve(std::size_t count) {
    if (count <= capacity) return true;
    const std::size_t wanted = std::max(count, 2 * capacity);
    T* larger = static_cast<T*>(std::realloc(data, wanted * sizeof(T)));
    if (larger == nullptr) return false;
    data = larger;
    capacity = wanted;
    return true;
  }
};

/// Folds words as the dictionary of --unicode keeps them: a UTF-8 word to
/// NFC and then with full case folding, a Windows-1251 word byte by byte to
/// the byte of each letter's folded form.
class WordFolder {
 public:
  explicit WordFolder(UnicodeEncoding encoding) : encoding_(encoding) {}
  WordFolder(const WordFolder&) = delete;
  WordFolder& operator=(const WordFolder&) = delete;

  /// Folds the word into folded(), of folded_length() bytes, with eight
  /// bytes readable past it: UNICODE_DONE, or why not.
  UnicodeStatus fold(const unsigned char* word, std::size_t bytes);
  const unsigned char* folded() const { return folded_.data; }
  std::size_t folded_length() const { return length_; }

 private:
  static constexpr std::size_t NOT_PLAIN = ~std::size_t{0};
  std::size_t fold_plain(const unsigned char* word, std::size_t bytes, unsigned char* out) const;
  std::size_t fold_in_full(const unsigned char* word, std::size_t bytes, UnicodeStatus* result);

  UnicodeEncoding encoding_;
  const UNormalizer2* nfc_ = nullptr;
  std::size_t length_ = 0;
  Scratch<unsigned char> folded_;
  Scratch<UChar> utf16_;
  Scratch<UChar> normalized_;
  Scratch<UChar> casefolded_;
};

// ---- Pieces --------------------------------------------------------------------
//
// ICU gives positions as 32-bit numbers, so a text of more than a gigabyte
// is segmented a piece at a time. A piece ends after a line end where it can,
// which is a word and a sentence boundary by the rules; on a line of over
// half a gigabyte, between two characters.
//
// The sentence rules end a paragraph, and so a sentence, at every line end.
// In a plain text, lines are wrapped inside paragraphs, and a reader's
// sentence goes on over a line end: for the sentences, a single line end is
// read as a blank, and an empty line ends a paragraph. Their pieces are
// copies of a megabyte at most, with those line ends made blanks, that end
// after an empty line where they can.

enum LineEnds { LINE_ENDS_AS_THEY_ARE, SINGLE_LINE_ENDS_AS_BLANKS };

/// Where the piece that starts at `from` ends.
std::size_t piece_end(const unsigned char* text, std::size_t from, std::size_t size, UnicodeEncoding encoding,
                      LineEnds line_ends);

/// The ends of the pieces of the whole text, in order; one piece, ending at
/// `size`, for a short or empty text.
std::vector<std::size_t> piece_ends(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                    LineEnds line_ends);

struct TextCloser {
  void operator()(UText* ut) const { utext_close(ut); }
};
using TextPointer = std::unique_ptr<UText, TextCloser>;

struct IteratorCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using IteratorPointer = std::unique_ptr<UBreakIterator, IteratorCloser>;

/// A break iterator of the root locale's rules; null when ICU fails.
IteratorPointer open_iterator(UBreakIteratorType type);

/// One piece [from, end) of a text, opened for ICU: where it lies, or for
/// the sentences a copy of it with single line ends made blanks (each told
/// by its neighbours in the whole text, so a piece reads as it does within
/// it). The piece's bytes are at bytes().
class OpenPiece {
 public:
  /// UNICODE_DONE, or why the piece could not be opened.
  UnicodeStatus open(const unsigned char* text, std::size_t from, std::size_t end, std::size_t size,
                     UnicodeEncoding encoding, LineEnds line_ends);
  const unsigned char* bytes() const { return bytes_; }
  UText* text() const { return ut_.get(); }

 private:
  Scratch<unsigned char> copy_;
  const unsigned char* bytes_ = nullptr;
  TextPointer ut_;
};

/// Whether the segment [start, end) of a piece that the word iterator has
/// just ended is a word: a segment of the rules' words that holds a letter
/// or a digit. Spaces and punctuation have the status "none"; a word made
/// of connectors alone (a run of "_") is a word by the rules, but holds no
/// letter or digit.
inline bool is_word_segment(UBreakIterator* words, const unsigned char* piece, int32_t start, int32_t end,
                            UnicodeEncoding encoding) {
  return ubrk_getRuleStatus(words) >= UBRK_WORD_NONE_LIMIT && find_letter_or_digit(piece, start, end, encoding) != end;
}

/// Calls on_word(offset, bytes) with each word of the piece [from, end) of
/// the text, its offset in the whole text, in order, through `words`; stops
/// at the first status it returns other than UNICODE_DONE.
template <typename OnWord>
UnicodeStatus for_each_word_of_piece(const unsigned char* text, std::size_t from, std::size_t end, std::size_t size,
                                     UnicodeEncoding encoding, UBreakIterator* words, OnWord on_word) {
  OpenPiece piece;
  const UnicodeStatus opened = piece.open(text, from, end, size, encoding, LINE_ENDS_AS_THEY_ARE);
  if (opened != UNICODE_DONE) return opened;
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setUText(words, piece.text(), &status);
  if (U_FAILURE(status)) return UNICODE_FAILED;
  int32_t start = ubrk_first(words);
  for (int32_t stop = ubrk_next(words); stop != UBRK_DONE; start = stop, stop = ubrk_next(words)) {
    if (!is_word_segment(words, piece.bytes(), start, stop, encoding)) continue;
    const UnicodeStatus result = on_word(from + static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start));
    if (result != UNICODE_DONE) return result;
  }
  return UNICODE_DONE;
}

#endif
