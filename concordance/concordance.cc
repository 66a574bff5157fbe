#include "concordance/concordance.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>

#include "dictionary/folding.h"
#include "dictionary/utf8.h"
#include "dictionary/windows_1251.h"
#include "segmentation/unicode_word_stream.h"
#include "text_stats/char_classes.h"

// The dictionary's folding of a word in place: A-Z, and then the capitals of
// the text's encoding.
void fold_text_word(std::string& word, bool utf8) {
  auto* bytes = reinterpret_cast<unsigned char*>(word.data());
  if (utf8) {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (bytes[i] >= 'A' && bytes[i] <= 'Z') bytes[i] = static_cast<unsigned char>(bytes[i] + 0x20);
    }
    fold_utf8_word(bytes, word.size());
  } else {
    for (std::size_t i = 0; i < word.size(); ++i) bytes[i] = fold_byte(bytes[i]);
  }
}

bool is_sought(const SoughtWord& sought, const unsigned char* folded, std::size_t length) {
  if (sought.prefix ? length < sought.folded.size() : length != sought.folded.size()) return false;
  return std::memcmp(sought.folded.data(), folded, sought.folded.size()) == 0;
}

ByteTable first_bytes_of(const std::vector<SoughtWord>& sought) {
  ByteTable may_start{};
  for (const SoughtWord& one : sought) {
    const auto wanted = static_cast<unsigned char>(one.folded.empty() ? 0 : one.folded[0]);
    for (unsigned b = 0; b < 256; ++b) {
      const auto folded = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 0x20 : fold_byte(static_cast<unsigned char>(b)));
      // Folding a UTF-8 capital may turn its D0 into D1.
      may_start[b] = may_start[b] || one.folded.empty() || folded == wanted || b == wanted || (b == 0xD0 && wanted == 0xD1);
    }
  }
  return may_start;
}

namespace {

// A UTF-8 word in Windows-1251 bytes; a character that code page lacks stays
// as its UTF-8 bytes, which then match nothing of such a text.
std::string in_windows_1251(const std::string& given) {
  std::string out;
  const auto* at = reinterpret_cast<const unsigned char*>(given.data());
  const auto* end = at + given.size();
  while (at < end) {
    const std::size_t length = *at >= 0x80 ? well_formed_length(at, static_cast<std::size_t>(end - at)) : 0;
    if (length == 0) {
      out.push_back(static_cast<char>(*at++));
      continue;
    }
    char32_t code = length == 2 ? (at[0] & 0x1Fu) << 6 | (at[1] & 0x3Fu)
                    : length == 3 ? (at[0] & 0x0Fu) << 12 | (at[1] & 0x3Fu) << 6 | (at[2] & 0x3Fu)
                                  : (at[0] & 0x07u) << 18 | (at[1] & 0x3Fu) << 12 | (at[2] & 0x3Fu) << 6 | (at[3] & 0x3Fu);
    int found = -1;
    for (int b = 0x80; b < 0x100 && found < 0; ++b) {
      if (windows_1251_code_point(static_cast<unsigned char>(b)) == code) found = b;
    }
    if (found >= 0 && code != 0xFFFD) {
      out.push_back(static_cast<char>(found));
    } else {
      out.append(reinterpret_cast<const char*>(at), length);
    }
    at += length;
  }
  return out;
}

// A word of the text, as the rule reads it.
struct TextWord {
  std::size_t start;
  std::size_t end;
};

// Takes the words one after another and makes the occurrences: the last
// `context` words are kept for the left context, and an occurrence waits
// for the words after it.
class Collector {
 public:
  Collector(const std::vector<SoughtWord>& sought, unsigned context, ContextSide kept)
      : sought_(sought), context_(context), kept_(kept), may_start_(first_bytes_of(sought)) {
    for (const SoughtWord& one : sought_) shortest_ = std::min(shortest_, one.folded.size());
  }

  /// Whether a word of `length` bytes may be sought, before it is folded:
  /// folding keeps a word's length, and a zero byte only shortens it.
  /// Its first byte, as it came, is one that may fold to a sought word's.
  bool needs_folding(std::size_t length, unsigned char first) const {
    return kept_ != SIDE_NONE || (length >= shortest_ && may_start_[first]);
  }

  /// Returns whether the word is an occurrence, whose line the caller sets.
  bool add(const TextWord& word, const unsigned char* folded, std::size_t length) {
    while (open_ < found_.size() && taken_[open_] >= context_) ++open_;
    for (std::size_t k = open_; k < found_.size(); ++k) {
      ++taken_[k];
      found_[k].right = word.end;
      if (kept_ == SIDE_RIGHT) found_[k].sort_words.emplace_back(reinterpret_cast<const char*>(folded), length);
    }
    const bool occurs = wanted(folded, length);
    if (occurs) {
      Occurrence occurrence;
      occurrence.word = word.start;
      occurrence.word_end = word.end;
      occurrence.right = word.end;
      occurrence.left = held_ == 0 ? word.start : before_[(next_ + context_ - held_) % context_];
      if (kept_ == SIDE_LEFT) {
        for (std::size_t k = before_folded_.size(); k-- > 0;) occurrence.sort_words.push_back(before_folded_[k]);
      }
      found_.push_back(std::move(occurrence));
      taken_.push_back(0);
    }
    remember(word);
    if (kept_ == SIDE_LEFT && context_ > 0) {
      if (before_folded_.size() == context_) before_folded_.pop_front();
      before_folded_.emplace_back(reinterpret_cast<const char*>(folded), length);
    }
    return occurs;
  }

  Occurrence& last() { return found_.back(); }
  const ByteTable& may_start() const { return may_start_; }
  bool wanted(const unsigned char* folded, std::size_t length) const {
    for (const SoughtWord& one : sought_) {
      if (is_sought(one, folded, length)) return true;
    }
    return false;
  }

  /// A word that cannot be sought and is not wanted folded: it is only
  /// context.
  void add_unfolded(const TextWord& word) {
    if (open_ < found_.size()) {
      while (open_ < found_.size() && taken_[open_] >= context_) ++open_;
      for (std::size_t k = open_; k < found_.size(); ++k) {
        ++taken_[k];
        found_[k].right = word.end;
      }
    }
    remember(word);
  }

  std::vector<Occurrence> take() { return std::move(found_); }

 private:
  const std::vector<SoughtWord>& sought_;
  unsigned context_;
  ContextSide kept_;
  std::size_t shortest_ = SIZE_MAX;
  ByteTable may_start_;
  // Where the last `context` words start, a ring from next_ on.
  void remember(const TextWord& word) {
    if (context_ == 0) return;
    before_[next_] = word.start;
    next_ = next_ + 1 == context_ ? 0 : next_ + 1;
    if (held_ < context_) ++held_;
  }
  std::vector<std::size_t> before_ = std::vector<std::size_t>(context_);
  std::size_t next_ = 0;
  std::size_t held_ = 0;
  std::deque<std::string> before_folded_;
  std::vector<Occurrence> found_;
  // The occurrences from open_ on still take words after them; taken_
  // counts the words each has taken.
  std::size_t open_ = 0;
  std::vector<unsigned> taken_;
};

}  // namespace

std::size_t context_start(const unsigned char* text, std::size_t word, unsigned context) {
  std::size_t start = word;
  for (unsigned k = 0; k < context; ++k) {
    std::size_t at = start;
    while (at > 0 && WORD_SEPARATORS[text[at - 1]]) --at;
    if (at == 0) break;
    while (at > 0 && !WORD_SEPARATORS[text[at - 1]]) --at;
    start = at;
  }
  return start;
}

std::size_t context_end(const unsigned char* text, std::size_t size, std::size_t word_end, unsigned context) {
  std::size_t end = word_end;
  for (unsigned k = 0; k < context; ++k) {
    std::size_t at = end;
    while (at < size && WORD_SEPARATORS[text[at]]) ++at;
    if (at == size) break;
    while (at < size && !WORD_SEPARATORS[text[at]]) ++at;
    end = at;
  }
  return end;
}

SoughtWord sought_word(const std::string& given, const ConcordanceRule& rule) {
  SoughtWord sought;
  std::string word = given;
  if (!word.empty() && word.back() == '*') {
    sought.prefix = true;
    word.pop_back();
  }
  if (!rule.utf8) word = in_windows_1251(word);
  if (rule.unicode) {
    const UnicodeStatus status = unicode_fold_word(reinterpret_cast<const unsigned char*>(word.data()), word.size(),
                                                   rule.utf8 ? UNICODE_FROM_UTF8 : UNICODE_FROM_WINDOWS_1251,
                                                   &sought.folded);
    if (status == UNICODE_NO_MEMORY) throw std::bad_alloc();
    if (status != UNICODE_DONE) throw IcuFailed();
    return sought;
  }
  if (rule.letters) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    ReaderWords words(bytes, word.size(), {rule.utf8 ? LETTERS_UTF8 : LETTERS_WINDOWS_1251, rule.digits});
    ReaderWord first;
    if (words.next(&first) && first.start == 0 && first.end == word.size()) {
      sought.folded.assign(reinterpret_cast<const char*>(first.folded), first.folded_length);
      return sought;
    }
  }
  fold_text_word(word, rule.utf8);
  sought.folded = word;
  return sought;
}

std::vector<Occurrence> find_occurrences(const unsigned char* text, std::size_t size,
                                         const std::vector<SoughtWord>& sought, const ConcordanceRule& rule,
                                         unsigned context, ContextSide kept) {
  Collector collector(sought, context, kept);
  std::uint64_t line = 1;
  std::size_t counted_to = 0;
  auto line_of = [&](std::size_t at) {
    line += static_cast<std::uint64_t>(std::count(text + counted_to, text + at, '\n'));
    counted_to = at;
    return line;
  };
  if (rule.unicode) {
    UnicodeWordStream words(text, size, rule.utf8 ? UNICODE_FROM_UTF8 : UNICODE_FROM_WINDOWS_1251);
    UnicodeWord word;
    while (words.next(&word)) {
      if (collector.add({word.start, word.end}, word.folded, word.folded_length)) {
        collector.last().line = line_of(word.start);
      }
    }
    if (words.status() == UNICODE_NO_MEMORY) throw std::bad_alloc();
    if (words.status() != UNICODE_DONE) throw IcuFailed();
    return collector.take();
  }
  if (rule.letters) {
    ReaderWords words(text, size, {rule.utf8 ? LETTERS_UTF8 : LETTERS_WINDOWS_1251, rule.digits});
    ReaderWord word;
    while (words.next(&word)) {
      if (collector.add({word.start, word.end}, word.folded, word.folded_length)) {
        collector.last().line = line_of(word.start);
      }
    }
    return collector.take();
  }
  std::string folded;
  std::size_t i = 0;
  while (i < size) {
    while (i < size && WORD_SEPARATORS[text[i]]) ++i;
    const std::size_t start = i;
    while (i < size && !WORD_SEPARATORS[text[i]]) ++i;
    if (start == i) break;
    // A zero byte cuts a word short, as it does in the dictionary, and
    // leaves it no longer.
    if (!collector.needs_folding(i - start, text[start])) {
      collector.add_unfolded({start, i});
      continue;
    }
    const void* zero = std::memchr(text + start, 0, i - start);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - (text + start)) : i - start;
    folded.assign(reinterpret_cast<const char*>(text + start), length);
    fold_text_word(folded, rule.utf8);
    if (collector.add({start, i}, reinterpret_cast<const unsigned char*>(folded.data()), folded.size())) {
      collector.last().line = line_of(start);
    }
  }
  return collector.take();
}
