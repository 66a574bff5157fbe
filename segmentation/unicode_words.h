// Words, sentences and the dictionary of a text as a reader sees them: the
// Unicode text segmentation rules and full case folding, through ICU.
//
// A word is a segment between two word boundaries of the Unicode rules that
// holds a letter or a digit, so punctuation, dashes and quotes of every
// script are no words and no part of one. A sentence is a segment between
// two sentence boundaries that holds such a word; as lines are wrapped
// inside the paragraphs of a plain text, a single line end is read as a
// blank there, and an empty line ends a paragraph (the rules alone end a
// sentence at every line end). The dictionary folds each
// word to NFC and then with Unicode's full case folding, so Ёлка, ЁЛКА and
// ёлка are one entry.
//
// Every function takes the whole text in memory, as the caller read it to
// its end: a byte-order mark left out and the text mode applied. Given
// `jobs` above 1, a long text is segmented on that many threads, in parts cut
// where the rules give each part the words it has in the whole text
// (segmentation/unicode_parts.h): the result is byte for byte that of one
// thread.
//
// A UTF-8 text is segmented where it lies. Its ill-formed bytes are read as
// U+FFFD, which is no letter: they split words and belong to none. Its words
// are kept in UTF-8.
//
// A Windows-1251 text is read as the Unicode characters of its bytes (the one
// byte that Windows-1251 leaves undefined, 0x98, as U+FFFD). Its dictionary
// is written in Windows-1251: each letter folds to the Windows-1251 byte of
// its folded form, and a letter whose folded form has none (the micro sign,
// which folds to the Greek mu) stays as it was in the text.
//
// Without ICU the program still builds: unicode_available() is false and
// every function returns UNICODE_FAILED.
#pragma once

#include <cstddef>
#include <cstdint>

struct AllocationBudget;
struct Dictionary;

enum UnicodeEncoding {
  UNICODE_FROM_UTF8 = 0,
  UNICODE_FROM_WINDOWS_1251 = 1,
};

enum UnicodeStatus {
  UNICODE_DONE = 0,
  UNICODE_NO_MEMORY = 1,
  UNICODE_FAILED = 2,  // ICU failed, or the program was built without it
};

/// What an analysis throws when ICU fails in it where it has no status of
/// its own to return (the concordance's search).
struct IcuFailed {};

/// True when the program was built with ICU.
bool unicode_available();

/// Counts the words of a text into `words`.
UnicodeStatus unicode_count_words(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                  std::uint64_t* words, unsigned jobs = 1);

/// Counts the sentences of a text into `sentences`.
UnicodeStatus unicode_count_sentences(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                      std::uint64_t* sentences, unsigned jobs = 1);

/// Builds the dictionary of a text into `result`, whose earlier entries are
/// released first: its distinct folded words with their counts, in the order
/// of their first occurrence, words and counts taken as the dictionary
/// builder takes them (through `budget` when there is one), and its `utf8`
/// telling the words' encoding. On failure `result` holds no storage. On
/// threads, each part collects its own entries, and the parts' entries are
/// merged in the order of the text.
UnicodeStatus unicode_build_dictionary(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                       Dictionary& result, AllocationBudget* budget = nullptr, unsigned jobs = 1);

/// A text is segmented in pieces of at most this many bytes (a gigabyte),
/// as ICU's positions are 32-bit numbers; each piece ends after a line end
/// where one lies in its second half. Tests make it small.
extern std::size_t unicode_piece_limit;

/// The bytes a part for a thread holds at least (a megabyte): a shorter
/// text takes no thread. Tests make it small.
extern std::size_t unicode_part_size;
