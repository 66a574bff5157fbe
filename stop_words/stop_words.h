// Stop words (--stop-words=LIST): words left out of a dictionary, and of
// everything built on it, but not out of the counts.
//
// A list is UTF-8 text, one word a line; '#' starts a comment that runs to
// the line's end, and blanks around a word are no part of it. Its words are
// folded by the simple lower-case mapping, and so are the dictionary's words
// when they are compared with them, so that a list matches the words of
// every rule and of a Windows-1251 text too.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "dictionary/dictionary.h"

/// The text of a list that comes with textan ("bg", "en"); nullptr for
/// another name.
const char* built_in_stop_words(std::string_view name);

class StopWords {
 public:
  /// Adds the words of a list.
  void add_list(std::string_view list);
  bool empty() const { return words_.empty(); }
  /// True when the folded word (in UTF-8) is listed.
  bool has(const std::string& folded) const { return words_.count(folded) != 0; }
  /// Leaves the listed words out of the dictionary, the others keeping their
  /// order.
  void remove_from(Dictionary& dictionary) const;

 private:
  std::unordered_set<std::string> words_;
};

/// A word in UTF-8 (from `utf8` text, or Windows-1251 bytes), folded by the
/// simple lower-case mapping; a stray byte stays as it is.
std::string fold_for_stop_words(std::string_view word, bool utf8);
