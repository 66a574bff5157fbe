#include "segmentation/unicode_words.h"

#include "dictionary/dictionary.h"

std::size_t unicode_piece_limit = std::size_t{1} << 30;

#if !defined(TEXTAN_HAVE_ICU)

bool unicode_available() { return false; }

UnicodeStatus unicode_count_words(const unsigned char*, std::size_t, UnicodeEncoding, std::uint64_t*) {
  return UNICODE_FAILED;
}

UnicodeStatus unicode_count_sentences(const unsigned char*, std::size_t, UnicodeEncoding, std::uint64_t*) {
  return UNICODE_FAILED;
}

UnicodeStatus unicode_build_dictionary(const unsigned char*, std::size_t, UnicodeEncoding, Dictionary& result,
                                       AllocationBudget*) {
  release_dictionary(result);
  return UNICODE_FAILED;
}

#else

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dictionary/entry_table.h"
#include "dictionary/word_hash.h"
#include "dictionary/windows_1251.h"
#include "segmentation/windows_1251_text.h"
#include "host/host.h"

namespace {

// ---- What ICU says of single characters, asked once ------------------------

constexpr std::uint32_t LETTER_OR_DIGIT = U_GC_L_MASK | U_GC_N_MASK;

bool is_letter_or_digit(UChar32 c) { return (U_GET_GC_MASK(c) & LETTER_OR_DIGIT) != 0; }

// The characters below U+0800 (one or two bytes in UTF-8), which most words
// of European scripts are made of: whether each is a letter or a digit,
// whether a word made of such characters alone is in NFC already (quick
// check yes, and no combining class), and its full case folding in UTF-8.
struct SmallCharacter {
  unsigned char folded[8];  // at most six bytes used; eight are copied
  unsigned char folded_length;
  bool plain;
  bool letter_or_digit;
};

struct Tables {
  bool ready = false;
  SmallCharacter small[0x800];
  unsigned char fold_1251[256];
  bool letter_or_digit_1251[256];
};

// The full case folding of one character, in UTF-16; 0 when ICU fails.
int32_t fold_character(UChar32 c, UChar* out, int32_t capacity) {
  UChar source[2];
  int32_t length = 0;
  U16_APPEND_UNSAFE(source, length, c);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t folded = u_strFoldCase(out, capacity, source, length, U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) ? folded : 0;
}

Tables make_tables() {
  Tables t{};
  UChar folded[8];
  for (UChar32 c = 0; c < 0x800; ++c) {
    SmallCharacter& s = t.small[c];
    s.letter_or_digit = is_letter_or_digit(c);
    const int32_t length = fold_character(c, folded, 8);
    if (length == 0) return t;
    int32_t bytes = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(reinterpret_cast<char*>(s.folded), 7, &bytes, folded, length, &status);
    s.plain = U_SUCCESS(status) && bytes <= 6 &&
              u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) == UNORM_YES && u_getCombiningClass(c) == 0;
    s.folded_length = static_cast<unsigned char>(s.plain ? bytes : 0);
  }
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const UChar c = windows_1251_code_point(byte);
    t.letter_or_digit_1251[b] = is_letter_or_digit(c);
    t.fold_1251[b] = byte;
    if (fold_character(c, folded, 8) != 1) continue;  // none, or more than one character: kept
    for (int other = 0; other < 256; ++other) {
      if (windows_1251_code_point(static_cast<unsigned char>(other)) == folded[0]) {
        t.fold_1251[b] = static_cast<unsigned char>(other);
        break;
      }
    }
  }
  t.ready = true;
  return t;
}

const Tables& tables() {
  static const Tables* const made = new Tables(make_tables());
  return *made;
}

constexpr unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

// A buffer of the program's own that grows as needed.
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

// ---- The text in pieces ------------------------------------------------------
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

constexpr std::size_t SENTENCE_PIECE = std::size_t{1} << 20;

enum LineEnds { LINE_ENDS_AS_THEY_ARE, SINGLE_LINE_ENDS_AS_BLANKS };

std::size_t piece_end(const unsigned char* text, std::size_t from, std::size_t size, UnicodeEncoding encoding,
                      LineEnds line_ends) {
  std::size_t limit = std::max<std::size_t>(unicode_piece_limit, 4);
  if (line_ends == SINGLE_LINE_ENDS_AS_BLANKS) limit = std::min(limit, SENTENCE_PIECE);
  if (size - from <= limit) return size;
  std::size_t cut = from + limit;
  if (line_ends == SINGLE_LINE_ENDS_AS_BLANKS) {
    for (std::size_t at = cut; at > from + limit / 2; --at) {
      if (text[at - 1] == '\n' && text[at - 2] == '\n') return at;
    }
  }
  for (std::size_t at = cut; at > from + limit / 2; --at) {
    if (text[at - 1] == '\n') return at;
  }
  if (encoding == UNICODE_FROM_UTF8) {
    while (cut > from + 1 && (text[cut] & 0xC0) == 0x80) --cut;
  }
  return cut;
}

// Copies a piece of the text, each line end that neither follows nor comes
// before another made a blank.
void copy_with_single_line_ends_as_blanks(const unsigned char* text, std::size_t from, std::size_t end,
                                          std::size_t size, unsigned char* out) {
  std::memcpy(out, text + from, end - from);
  for (auto* at = static_cast<unsigned char*>(std::memchr(out, '\n', end - from)); at != nullptr;
       at = static_cast<unsigned char*>(std::memchr(at + 1, '\n', static_cast<std::size_t>(out + (end - from) - at - 1)))) {
    const std::size_t i = from + static_cast<std::size_t>(at - out);
    const bool after_line_end = i > 0 && text[i - 1] == '\n';
    const bool before_line_end = i + 1 < size && text[i + 1] == '\n';
    if (!after_line_end && !before_line_end) *at = ' ';
  }
}

struct TextCloser {
  void operator()(UText* ut) const { utext_close(ut); }
};
using TextPointer = std::unique_ptr<UText, TextCloser>;

struct IteratorCloser {
  void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};
using IteratorPointer = std::unique_ptr<UBreakIterator, IteratorCloser>;

IteratorPointer open_iterator(UBreakIteratorType type) {
  UErrorCode status = U_ZERO_ERROR;
  IteratorPointer iterator(ubrk_open(type, "", nullptr, 0, &status));
  if (U_FAILURE(status)) iterator.reset();
  return iterator;
}

// Calls visit(piece, piece_size, text) for each piece of the text, with the
// piece opened for ICU; stops at the first status visit returns other than
// UNICODE_DONE.
template <typename Visit>
UnicodeStatus for_each_piece(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                             LineEnds line_ends, Visit visit) {
  if (!tables().ready) return UNICODE_FAILED;
  Scratch<unsigned char> copy;
  std::size_t from = 0;
  do {
    const std::size_t end = piece_end(text, from, size, encoding, line_ends);
    const auto length = static_cast<int64_t>(end - from);
    const unsigned char* piece = text + from;
    if (line_ends == SINGLE_LINE_ENDS_AS_BLANKS) {
      if (!copy.reserve(end - from + 1)) return UNICODE_NO_MEMORY;
      copy_with_single_line_ends_as_blanks(text, from, end, size, copy.data);
      piece = copy.data;
    }
    UErrorCode status = U_ZERO_ERROR;
    TextPointer ut(encoding == UNICODE_FROM_UTF8
                       ? utext_openUTF8(nullptr, reinterpret_cast<const char*>(piece), length, &status)
                       : open_windows_1251(piece, length, &status));
    if (U_FAILURE(status)) return status == U_MEMORY_ALLOCATION_ERROR ? UNICODE_NO_MEMORY : UNICODE_FAILED;
    const UnicodeStatus result = visit(piece, end - from, ut.get());
    if (result != UNICODE_DONE) return result;
    from = end;
  } while (from < size);
  return UNICODE_DONE;
}

// The first letter or digit at or after `from` and before `end` in a piece,
// or `end`.
int32_t find_letter_or_digit(const unsigned char* piece, int32_t from, int32_t end, UnicodeEncoding encoding) {
  const Tables& t = tables();
  if (encoding == UNICODE_FROM_WINDOWS_1251) {
    while (from < end && !t.letter_or_digit_1251[piece[from]]) ++from;
    return from;
  }
  while (from < end) {
    const int32_t at = from;
    UChar32 c;
    U8_NEXT_OR_FFFD(piece, from, end, c);
    if (c < 0x800 ? t.small[c].letter_or_digit : is_letter_or_digit(c)) return at;
  }
  return end;
}

// Calls on_word(word, bytes) for each word of the text, in order; stops at
// the first status it returns other than UNICODE_DONE.
template <typename OnWord>
UnicodeStatus for_each_word(const unsigned char* text, std::size_t size, UnicodeEncoding encoding, OnWord on_word) {
  IteratorPointer words = open_iterator(UBRK_WORD);
  if (words == nullptr) return UNICODE_FAILED;
  return for_each_piece(text, size, encoding, LINE_ENDS_AS_THEY_ARE, [&](const unsigned char* piece, std::size_t, UText* ut) {
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setUText(words.get(), ut, &status);
    if (U_FAILURE(status)) return UNICODE_FAILED;
    int32_t start = ubrk_first(words.get());
    for (int32_t end = ubrk_next(words.get()); end != UBRK_DONE; start = end, end = ubrk_next(words.get())) {
      // Spaces and punctuation have the status "none"; a word made of
      // connectors alone (a run of "_") is a word by the rules, but holds
      // no letter or digit.
      if (ubrk_getRuleStatus(words.get()) < UBRK_WORD_NONE_LIMIT) continue;
      if (find_letter_or_digit(piece, start, end, encoding) == end) continue;
      const UnicodeStatus result = on_word(piece + start, static_cast<std::size_t>(end - start));
      if (result != UNICODE_DONE) return result;
    }
    return UNICODE_DONE;
  });
}

// ---- The dictionary ----------------------------------------------------------

// Runs an ICU function that writes `capacity` units at most into a scratch
// buffer and says how many it needs, again with room when there was too
// little. Returns the length, or -1 with `result` set.
template <typename T, typename Write>
int32_t write_with_room(Scratch<T>& out, int32_t wanted, UnicodeStatus* result, Write write) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (wanted < 0 || !out.reserve(static_cast<std::size_t>(wanted) + 8)) {
      *result = wanted < 0 ? UNICODE_FAILED : UNICODE_NO_MEMORY;
      return -1;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = write(out.data, static_cast<int32_t>(out.capacity - 8), &status);
    if (U_SUCCESS(status)) return length;
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    wanted = length;
  }
  *result = UNICODE_FAILED;
  return -1;
}

class UnicodeDictionary {
 public:
  UnicodeDictionary(Dictionary& result, AllocationBudget* budget, UnicodeEncoding encoding)
      : table_(result, budget), encoding_(encoding), tables_(tables()) {}

  UnicodeStatus start() {
    UErrorCode status = U_ZERO_ERROR;
    nfc_ = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return UNICODE_FAILED;
    const bool started = table_.start(random_seed()) == BUILD_DONE && table_.start_counts() == BUILD_DONE;
    return started ? UNICODE_DONE : UNICODE_NO_MEMORY;
  }

  UnicodeStatus add(const unsigned char* word, std::size_t bytes) {
    // Full case folding makes a word of UTF-8 at most three times as long
    // (ΐ, two bytes, folds to six); eight bytes more are read past it.
    if (!folded_.reserve(3 * bytes + 8)) return UNICODE_NO_MEMORY;
    std::size_t length;
    if (encoding_ == UNICODE_FROM_WINDOWS_1251) {
      for (std::size_t i = 0; i < bytes; ++i) folded_.data[i] = tables_.fold_1251[word[i]];
      length = bytes;
    } else {
      length = fold_plain(word, bytes, folded_.data);
      if (length == NOT_PLAIN) {
        UnicodeStatus result = UNICODE_DONE;
        length = fold_in_full(word, bytes, &result);
        if (result != UNICODE_DONE) return result;
      }
    }
    // No word holds a zero byte: U+0000 is no letter, so it ends a word.
    const std::uint32_t hash = hash_word(folded_.data, length, table_.index.key);
    return table_.count(folded_.data, length, hash) == BUILD_DONE ? UNICODE_DONE : UNICODE_NO_MEMORY;
  }

 private:
  static constexpr std::size_t NOT_PLAIN = ~std::size_t{0};

  // Folds a word of characters below U+0800 that is in NFC as it stands,
  // from tables; NOT_PLAIN for any other word.
  std::size_t fold_plain(const unsigned char* word, std::size_t bytes, unsigned char* out) const {
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < bytes) {
      const unsigned char lead = word[i];
      if (lead < 0x80) {
        out[length++] = ascii_lower(lead);
        ++i;
        continue;
      }
      if (lead < 0xC2 || lead > 0xDF || i + 1 >= bytes || (word[i + 1] & 0xC0) != 0x80) return NOT_PLAIN;
      const SmallCharacter& c = tables_.small[((lead & 0x1F) << 6) | (word[i + 1] & 0x3F)];
      if (!c.plain) return NOT_PLAIN;
      std::memcpy(out + length, c.folded, 8);
      length += c.folded_length;
      i += 2;
    }
    return length;
  }

  // Any other word: to UTF-16, to NFC, folded, and back to UTF-8 in folded_.
  std::size_t fold_in_full(const unsigned char* word, std::size_t bytes, UnicodeStatus* result) {
    if (bytes > INT32_MAX / 4) {
      *result = UNICODE_FAILED;
      return 0;
    }
    const auto source = reinterpret_cast<const char*>(word);
    const auto source_length = static_cast<int32_t>(bytes);
    const int32_t units = write_with_room(utf16_, source_length, result, [&](UChar* out, int32_t room, UErrorCode* s) {
      int32_t length = 0;
      u_strFromUTF8WithSub(out, room, &length, source, source_length, 0xFFFD, nullptr, s);
      return length;
    });
    if (units < 0) return 0;
    const UChar* text = utf16_.data;
    int32_t length = units;
    UErrorCode status = U_ZERO_ERROR;
    if (unorm2_spanQuickCheckYes(nfc_, text, length, &status) != length || U_FAILURE(status)) {
      length = write_with_room(normalized_, 2 * length, result, [&](UChar* out, int32_t room, UErrorCode* s) {
        return unorm2_normalize(nfc_, text, units, out, room, s);
      });
      if (length < 0) return 0;
      text = normalized_.data;
    }
    const int32_t folded_units = write_with_room(casefolded_, 3 * length, result, [&](UChar* out, int32_t room,
                                                                                    UErrorCode* s) {
      return u_strFoldCase(out, room, text, length, U_FOLD_CASE_DEFAULT, s);
    });
    if (folded_units < 0) return 0;
    const int32_t folded_bytes = write_with_room(folded_, 3 * folded_units, result, [&](unsigned char* out,
                                                                                       int32_t room, UErrorCode* s) {
      int32_t written = 0;
      u_strToUTF8WithSub(reinterpret_cast<char*>(out), room, &written, casefolded_.data, folded_units, 0xFFFD,
                         nullptr, s);
      return written;
    });
    return folded_bytes < 0 ? 0 : static_cast<std::size_t>(folded_bytes);
  }

  EntryTable table_;
  UnicodeEncoding encoding_;
  const Tables& tables_;
  const UNormalizer2* nfc_ = nullptr;
  Scratch<unsigned char> folded_;
  Scratch<UChar> utf16_;
  Scratch<UChar> normalized_;
  Scratch<UChar> casefolded_;
};

}  // namespace

bool unicode_available() { return true; }

UnicodeStatus unicode_count_words(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                  std::uint64_t* words) {
  std::uint64_t count = 0;
  const UnicodeStatus result = for_each_word(text, size, encoding, [&](const unsigned char*, std::size_t) {
    ++count;
    return UNICODE_DONE;
  });
  *words = result == UNICODE_DONE ? count : 0;
  return result;
}

// A sentence is counted at its first letter or digit that lies in a word:
// the word iterator is asked only there, not over the whole text.
UnicodeStatus unicode_count_sentences(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                      std::uint64_t* sentences) {
  *sentences = 0;
  IteratorPointer sentence_iterator = open_iterator(UBRK_SENTENCE);
  IteratorPointer word_iterator = open_iterator(UBRK_WORD);
  if (sentence_iterator == nullptr || word_iterator == nullptr) return UNICODE_FAILED;
  UBreakIterator* const by_sentence = sentence_iterator.get();
  UBreakIterator* const by_word = word_iterator.get();
  std::uint64_t count = 0;
  const UnicodeStatus result =
      for_each_piece(text, size, encoding, SINGLE_LINE_ENDS_AS_BLANKS, [&](const unsigned char* piece, std::size_t, UText* ut) {
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setUText(by_sentence, ut, &status);
        ubrk_setUText(by_word, ut, &status);
        if (U_FAILURE(status)) return UNICODE_FAILED;
        int32_t start = ubrk_first(by_sentence);
        for (int32_t end = ubrk_next(by_sentence); end != UBRK_DONE; start = end, end = ubrk_next(by_sentence)) {
          for (int32_t at = find_letter_or_digit(piece, start, end, encoding); at < end;
               at = find_letter_or_digit(piece, at, end, encoding)) {
            const int32_t word_end = ubrk_following(by_word, at);
            if (ubrk_getRuleStatus(by_word) >= UBRK_WORD_NONE_LIMIT) {
              ++count;
              break;
            }
            at = word_end == UBRK_DONE ? end : word_end;
          }
        }
        return UNICODE_DONE;
      });
  if (result == UNICODE_DONE) *sentences = count;
  return result;
}

UnicodeStatus unicode_build_dictionary(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                       Dictionary& result, AllocationBudget* budget) {
  release_dictionary(result);
  UnicodeStatus status;
  {
    UnicodeDictionary dictionary(result, budget, encoding);
    status = dictionary.start();
    if (status == UNICODE_DONE) {
      status = for_each_word(text, size, encoding,
                             [&](const unsigned char* word, std::size_t bytes) { return dictionary.add(word, bytes); });
    }
  }
  if (status != UNICODE_DONE) release_dictionary(result);
  result.utf8 = status == UNICODE_DONE && encoding == UNICODE_FROM_UTF8;
  return status;
}

#endif
