// What the concordance's searches of the dictionary's rule share: the words
// sought in each encoding the text may turn out to have, and the search of a
// stretch of text for them 64 bytes at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "concordance/concordance.h"
#include "concordance/stream_search.h"
#include "dictionary/folding.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

// The words sought in one encoding.
struct Search {
  bool utf8;
  std::vector<SoughtWord> sought;
};

/// The words given, folded for UTF-8 and, unless they are all ASCII, which
/// fold alike in both, for Windows-1251 too: the second search, when there
/// is one, is that of Windows-1251.
inline std::vector<Search> searches_for(const std::vector<std::string>& given) {
  const bool one_form = std::all_of(given.begin(), given.end(), [](const std::string& word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  });
  std::vector<Search> searches;
  for (const bool utf8 : {true, false}) {
    if (!utf8 && one_form) break;
    Search search{utf8, {}};
    for (const std::string& word : given) search.sought.push_back(sought_word(word, {false, false, utf8}));
    searches.push_back(std::move(search));
  }
  return searches;
}

// The occurrences of one encoding's words in a batch, and the bytes of
// their contexts.
using Found = FoundPiece;

// What is sought, and the bytes that may start it and follow its first:
// read, never changed, by every thread.
class Finder {
 public:
  Finder(std::vector<Search> searches, unsigned context) : searches_(std::move(searches)), context_(context) {
    std::vector<SoughtWord> all;
    for (const Search& search : searches_) all.insert(all.end(), search.sought.begin(), search.sought.end());
    may_start_ = first_bytes_of(all);
    for (const SoughtWord& one : all) shortest_ = std::min(shortest_, one.folded.size());
    // A word of one byte has any byte after it; else its second byte is
    // one that folds to a sought word's in either encoding.
    for (unsigned b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      for (const SoughtWord& one : all) {
        const auto wanted = static_cast<unsigned char>(one.folded.size() < 2 ? 0 : one.folded[1]);
        may_follow_[b] = may_follow_[b] || one.folded.size() < 2 || byte == wanted || fold_byte(byte) == wanted ||
                         // A UTF-8 capital's second byte, and a D0 folded to D1.
                         (b >= 0x90 && b <= 0xAF && (b + 0x20 == wanted || b - 0x20 == wanted)) ||
                         (b == 0xD0 && wanted == 0xD1);
      }
    }
    first_class_ = ByteClass(may_start_);
    second_class_ = ByteClass(may_follow_);
  }

  std::size_t searches() const { return searches_.size(); }
  unsigned context() const { return context_; }

  /// The words of `text` that start in [from, to), 64 bytes at a time: only
  /// those whose first two bytes may be a word sought's are looked at.
  /// `text` starts at a word's start and holds the context of every word
  /// looked at. The lines are counted from `from`, the first being 1;
  /// returns the line ends in [from, to).
  std::uint64_t find_words(const unsigned char* text, std::size_t size, std::size_t from, std::size_t to,
                           std::size_t base, std::vector<Found>& found) const {
    constexpr std::size_t CHUNK = std::size_t{1} << 16;
    // Each mark has a word more, for the byte after the last.
    std::uint64_t separators[CHUNK / 64 + 1];
    std::uint64_t firsts[CHUNK / 64 + 1];
    std::uint64_t seconds[CHUNK / 64 + 1];
    Place place{text, size, base, from, 1, {}};
    for (std::size_t piece = from; piece < to; piece += CHUNK) {
      const std::size_t length = std::min(CHUNK, to - piece);
      const std::size_t words = (length + 63) / 64;
      // The second bytes are read one past the piece where the text has one.
      const std::size_t second_length = std::min(length + 1, size - piece);
      mark_members(separator_class_, text + piece, length, separators);
      mark_members(first_class_, text + piece, length, firsts);
      mark_members(second_class_, text + piece, second_length, seconds);
      if (second_length <= words * 64) seconds[words] = ~std::uint64_t{0};
      bool after_separator = piece == 0 || WORD_SEPARATORS[text[piece - 1]];
      for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t separator = separators[w];
        std::uint64_t starts = ~separator & (separator << 1 | (after_separator ? 1 : 0)) & firsts[w] &
                               (seconds[w] >> 1 | seconds[w + 1] << 63);
        after_separator = (separator >> 63) != 0;
        // The bits past the end are set.
        if (w == length / 64) starts &= (std::uint64_t{1} << (length % 64)) - 1;
        for (; starts != 0; starts &= starts - 1) {
          look_at(place, piece + w * 64 + static_cast<std::size_t>(std::countr_zero(starts)), found);
        }
      }
    }
    // The occurrences counted the line ends up to the last of them.
    return place.line - 1 + count_byte(text + place.lines_to, to - place.lines_to, '\n');
  }

 private:
  // Where a search stands in the text it looks at.
  struct Place {
    const unsigned char* text;
    std::size_t size;
    std::size_t base;      // the offset of text[0] in the whole text
    std::size_t lines_to;  // its line ends before it are counted in line
    std::uint64_t line;
    std::string folded;
  };

  void look_at(Place& place, std::size_t start, std::vector<Found>& found) const {
    const unsigned char* text = place.text;
    std::size_t end = start;
    while (end < place.size && !WORD_SEPARATORS[text[end]]) ++end;
    // Folding keeps a word's length, and a zero byte only shortens it.
    if (end - start < shortest_) return;
    // A zero byte cuts a word short, as it does in the dictionary.
    const void* zero = std::memchr(text + start, 0, end - start);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - (text + start)) : end - start;
    for (std::size_t k = 0; k < searches_.size(); ++k) {
      const Search& search = searches_[k];
      place.folded.assign(reinterpret_cast<const char*>(text + start), length);
      fold_text_word(place.folded, search.utf8);
      const auto* word = reinterpret_cast<const unsigned char*>(place.folded.data());
      if (std::none_of(search.sought.begin(), search.sought.end(),
                       [&](const SoughtWord& one) { return is_sought(one, word, place.folded.size()); })) {
        continue;
      }
      if (place.lines_to < start) {
        place.line += count_byte(text + place.lines_to, start - place.lines_to, '\n');
        place.lines_to = start;
      }
      const std::size_t left = context_start(text, start, context_);
      const std::size_t right = context_end(text, place.size, end, context_);
      FoundInContext one;
      one.line = place.line;
      one.offset = place.base + start;
      one.at = found[k].contexts.size();
      one.size = right - left;
      one.word = start - left;
      one.word_end = end - left;
      found[k].contexts.append(reinterpret_cast<const char*>(text + left), right - left);
      found[k].found.push_back(one);
    }
  }

  std::vector<Search> searches_;
  unsigned context_;
  ByteTable may_start_{};
  ByteTable may_follow_{};
  std::size_t shortest_ = SIZE_MAX;
  ByteClass separator_class_{WORD_SEPARATORS};
  ByteClass first_class_{may_start_};
  ByteClass second_class_{may_follow_};
};
