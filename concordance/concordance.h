// The concordance: every occurrence of the words sought in a text, with the
// words around it (keyword in context). The words are those of the
// dictionary's rule, of the reader's (letters/reader_words.h) or of the
// Unicode rules (segmentation/unicode_word_stream.h), and are
// matched folded as the dictionary folds them; the context may cross
// sentence ends, never the end of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "letters/reader_words.h"
#include "text_stats/char_classes.h"

/// A word sought, as given on the command line (UTF-8); a trailing '*'
/// stands for any ending.
struct SoughtWord {
  std::string folded;  // in the text's encoding
  bool prefix = false;
};

/// How the words of a text are read.
struct ConcordanceRule {
  bool letters = false;  // the reader's rule; else the dictionary's
  bool digits = false;   // with letters
  bool utf8 = true;      // the text's encoding, as the dictionary decides it
  bool unicode = false;  // the Unicode rules, through ICU; else as above
};

/// The word as given, folded for texts of `rule`.
SoughtWord sought_word(const std::string& given, const ConcordanceRule& rule);

/// One occurrence: the bytes of the text [left, right) hold the context
/// before it, the word at [word, word_end), and the context after it.
struct Occurrence {
  std::uint64_t line = 1;  // of the word, from 1
  std::size_t left = 0;
  std::size_t word = 0;
  std::size_t word_end = 0;
  std::size_t right = 0;
  /// The words before it, the nearest first, or after it, folded: kept only
  /// when the lines are to be ordered by them.
  std::vector<std::string> sort_words;
};

enum ContextSide {
  SIDE_NONE = 0,
  SIDE_LEFT = 1,
  SIDE_RIGHT = 2,
};

/// Whether a folded word of the text is the word sought.
bool is_sought(const SoughtWord& sought, const unsigned char* folded, std::size_t length);

/// Folds a word of the text in place as the dictionary folds it.
void fold_text_word(std::string& word, bool utf8);

/// The bytes that may start a word of the text that folds to a sought one.
ByteTable first_bytes_of(const std::vector<SoughtWord>& sought);

/// The places of the words around one, by the dictionary's rule, found from
/// it in the text: where the farthest of `context` words before the word at
/// `word` starts, and where the farthest after the one ending at `word_end`
/// ends.
std::size_t context_start(const unsigned char* text, std::size_t word, unsigned context);
std::size_t context_end(const unsigned char* text, std::size_t size, std::size_t word_end, unsigned context);

/// Every occurrence of the sought words in the text, in the order of the
/// text, with `context` words on each side where the text has them. Throws
/// std::bad_alloc when memory runs out, and IcuFailed when ICU fails.
std::vector<Occurrence> find_occurrences(const unsigned char* text, std::size_t size,
                                         const std::vector<SoughtWord>& sought, const ConcordanceRule& rule,
                                         unsigned context, ContextSide kept);
