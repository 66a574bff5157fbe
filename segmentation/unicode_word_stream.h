// The words of a text by the Unicode rules one after another, as --unicode's
// dictionary reads them (segmentation/unicode_words.h), each with its place
// in the text, its folded form and whether a sentence ends after it: what
// the n-grams and the concordance take words from.
//
// A word belongs to the sentence in which its first byte lies, the sentences
// being those that --unicode counts (a single line end read as a blank); a
// sentence ends after a word when the next word lies in a later one, and
// after the text's last word.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "segmentation/unicode_words.h"

/// One word of a text.
struct UnicodeWord {
  std::size_t start = 0;  // its bytes in the text: [start, end)
  std::size_t end = 0;
  bool ends_sentence = false;
  /// Folded as the dictionary folds it, in the text's encoding; valid until
  /// the next word is read, with eight bytes readable past its end.
  const unsigned char* folded = nullptr;
  std::size_t folded_length = 0;
};

/// Reads the words of a text that stays the caller's and must outlive the
/// reading. Without ICU there is no word, and the status is UNICODE_FAILED.
class UnicodeWordStream {
 public:
  UnicodeWordStream(const unsigned char* text, std::size_t size, UnicodeEncoding encoding);
  ~UnicodeWordStream();
  UnicodeWordStream(const UnicodeWordStream&) = delete;
  UnicodeWordStream& operator=(const UnicodeWordStream&) = delete;

  /// The next word; false once the text has no more, or ICU failed.
  bool next(UnicodeWord* word);
  /// UNICODE_DONE, or why the words stopped before the text's end.
  UnicodeStatus status() const;

 private:
  struct Reading;
  std::unique_ptr<Reading> reading_;
};

/// A word as given (UTF-8 for a UTF-8 text, Windows-1251 bytes for one in
/// Windows-1251), folded as the words of such a text are, into `folded`:
/// UNICODE_DONE, or why not.
UnicodeStatus unicode_fold_word(const unsigned char* word, std::size_t size, UnicodeEncoding encoding,
                                std::string* folded);
