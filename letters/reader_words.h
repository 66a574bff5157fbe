// The reader's word rule (--letters): the words and sentences of a text as a
// reader counts them, read from the whole text in memory.
//
// A word is a run of letters: in a UTF-8 text the code points of the Unicode
// general categories L and M, in a Windows-1251 text the letters of that code
// page (letters/letter_table.h). An apostrophe (' or U+2019) or a hyphen (-,
// U+2010, U+2011) between two letters joins them into one word, so don't and
// лека-полека are one word each; a hyphen at a word's end, or before a line
// end, belongs to no word. Digits and every other character separate words;
// with `digits`, 0 to 9 are letters too. A stray byte of a UTF-8 text is no
// letter. Each word is folded by the simple lower-case mapping.
//
// A sentence ends at a run of '.', '!', '?' or '…' followed by a blank, a line
// end, a closing quote or bracket, or the end of the text, and holds at least
// one word; so a colon ends none, nor does a full stop inside 3.50 or
// example.com. The first word of each sentence is marked as such.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

enum LetterEncoding {
  LETTERS_UTF8 = 0,
  LETTERS_WINDOWS_1251 = 1,
};

struct LetterRule {
  LetterEncoding encoding = LETTERS_UTF8;
  bool digits = false;  // 0-9 are letters too
};

/// How a whole text is read, as the dictionary's build decides it: UTF-8 when
/// its well-formed UTF-8 sequences outnumber its stray bytes or it has none,
/// else Windows-1251.
LetterEncoding letter_encoding_of(const unsigned char* text, std::size_t size, std::uint64_t marks = 0);

/// One word of a text.
struct ReaderWord {
  std::size_t start = 0;  // its bytes in the text: [start, end)
  std::size_t end = 0;
  std::size_t characters = 0;     // its code points (its bytes, in Windows-1251)
  bool starts_sentence = false;   // the first word of the text or of a sentence
  /// The word folded, in the text's encoding; valid until the next word is
  /// read, with eight bytes readable past its end.
  const unsigned char* folded = nullptr;
  std::size_t folded_length = 0;
  /// Where the folded word starts in folded_words(), when they are kept.
  std::size_t folded_offset = 0;
};

/// The words of a text one after another. The text stays the caller's and
/// must outlive the reading. Throws std::bad_alloc when a word's folded form
/// finds no memory.
class ReaderWords {
 public:
  ReaderWords(const unsigned char* text, std::size_t size, LetterRule rule);

  /// The next word; false once the text has no more.
  bool next(ReaderWord* word);

  /// Keeps each word's folded form after the ones before it, until
  /// forget_folded_words(), so that a caller can take words in batches.
  void keep_folded_words() { keep_folded_ = true; }
  /// The folded words kept, each at its folded_offset, eight bytes readable
  /// past the last; valid until the next word is read.
  const unsigned char* folded_words() const { return folded_.get(); }
  void forget_folded_words() { folded_length_ = 0; }

 private:
  struct Character {
    char32_t code;
    std::size_t bytes;  // in the text
    unsigned char kind;
  };
  template <LetterEncoding encoding>
  bool next_in(ReaderWord* word);
  /// Makes room for `needed` more folded bytes and eight past them.
  void grow(std::size_t needed);

  const unsigned char* text_;
  std::size_t size_;
  LetterRule rule_;
  // The tables of the rule: the kinds of the characters below U+0800 (or of
  // the Windows-1251 bytes), their small forms and the folded bytes.
  const unsigned char* kinds_;
  const char32_t* lower_;
  const unsigned char* fold_1251_;
  const unsigned char* ascii_lower_;
  std::size_t at_ = 0;
  bool sentence_ended_ = true;
  std::unique_ptr<unsigned char[]> folded_;
  std::size_t folded_capacity_ = 0;
  std::size_t folded_length_ = 0;
  bool keep_folded_ = false;
};

/// The whole text's words and sentences under the rule.
struct ReaderCounts {
  std::uint64_t words = 0;
  std::uint64_t sentences = 0;
};
ReaderCounts count_reader_words(const unsigned char* text, std::size_t size, LetterRule rule);
