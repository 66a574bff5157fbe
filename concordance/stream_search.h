// The concordance of a text read as it comes, by the dictionary's word rule
// and in the order of the text: only a few batches of it are held, the words whose
// first byte may start a word sought are looked at, and each occurrence
// keeps a copy of its context. The text's encoding is known only at its
// end, so a word whose folded form differs between UTF-8 and Windows-1251
// is sought in both, and the occurrences of the encoding decided are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TextSource;

/// One occurrence: the bytes of its context before it, itself and its
/// context after it are `size` bytes from `at` on of its piece's contexts,
/// and the word is [word, word_end) of them.
struct FoundInContext {
  std::uint64_t line = 1;  // of the word, from 1
  std::size_t offset = 0;  // of the word, from the text's start
  std::size_t at = 0;
  std::size_t size = 0;
  std::size_t word = 0;
  std::size_t word_end = 0;
};

/// Occurrences one after another, and the bytes of their contexts.
struct FoundPiece {
  std::vector<FoundInContext> found;
  std::string contexts;
};

struct StreamedConcordance {
  /// The occurrences in the order of the text, in pieces: those a thread
  /// found are kept as it left them.
  std::vector<FoundPiece> pieces;
  bool utf8 = true;  // the text's encoding, as the dictionary decides it
  /// For lines ordered by their context: the words before or after each
  /// occurrence, folded, the nearest first.
  std::vector<std::vector<std::string>> sort_words;
};

/// The text is searched in batches of about this many bytes; tests make
/// them small.
extern std::size_t concordance_batch_size;

/// Reads `source` to its end (a byte-order mark left out, a UTF-16 text
/// decoded) and finds every occurrence of the words `given` on the command
/// line (UTF-8, a trailing '*' for any ending), with `context` words on each
/// side where the text has them, searching it on up to `jobs` threads as it
/// is read; the result is that of one. A regular file's batches are read
/// by the threads themselves, each at its place in the file
/// (concordance/file_search.h). Returns false when the source ended by a
/// read error. Throws std::bad_alloc when memory runs out.
bool find_in_stream(TextSource& source, const std::vector<std::string>& given, unsigned context, unsigned jobs,
                    StreamedConcordance& result);
