#include "segmentation/icu_text.h"

#if defined(TEXTAN_HAVE_ICU)

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstring>

#include "dictionary/windows_1251.h"
#include "segmentation/windows_1251_text.h"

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

// Made once, by whichever thread asks first.
const Tables& tables() {
  static const Tables* const made = new Tables(make_tables());
  return *made;
}

constexpr unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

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

constexpr std::size_t SENTENCE_PIECE = std::size_t{1} << 20;

}  // namespace

bool character_tables_ready() { return tables().ready; }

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

// ---- Folding -------------------------------------------------------------------

UnicodeStatus WordFolder::fold(const unsigned char* word, std::size_t bytes) {
  // Full case folding makes a word of UTF-8 at most three times as long
  // (ΐ, two bytes, folds to six); eight bytes more are read past it.
  if (!folded_.reserve(3 * bytes + 8)) return UNICODE_NO_MEMORY;
  if (encoding_ == UNICODE_FROM_WINDOWS_1251) {
    const Tables& t = tables();
    for (std::size_t i = 0; i < bytes; ++i) folded_.data[i] = t.fold_1251[word[i]];
    length_ = bytes;
    return UNICODE_DONE;
  }
  length_ = fold_plain(word, bytes, folded_.data);
  if (length_ != NOT_PLAIN) return UNICODE_DONE;
  UnicodeStatus result = UNICODE_DONE;
  length_ = fold_in_full(word, bytes, &result);
  return result;
}

// Folds a word of characters below U+0800 that is in NFC as it stands,
// from tables; NOT_PLAIN for any other word.
std::size_t WordFolder::fold_plain(const unsigned char* word, std::size_t bytes, unsigned char* out) const {
  const Tables& t = tables();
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
    const SmallCharacter& c = t.small[((lead & 0x1F) << 6) | (word[i + 1] & 0x3F)];
    if (!c.plain) return NOT_PLAIN;
    std::memcpy(out + length, c.folded, 8);
    length += c.folded_length;
    i += 2;
  }
  return length;
}

// Any other word: to UTF-16, to NFC, folded, and back to UTF-8 in folded_.
std::size_t WordFolder::fold_in_full(const unsigned char* word, std::size_t bytes, UnicodeStatus* result) {
  if (nfc_ == nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    nfc_ = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) {
      nfc_ = nullptr;
      *result = UNICODE_FAILED;
      return 0;
    }
  }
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

// ---- Pieces ----------------------------------------------------------------------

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

std::vector<std::size_t> piece_ends(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                    LineEnds line_ends) {
  std::vector<std::size_t> ends;
  std::size_t from = 0;
  do {
    from = piece_end(text, from, size, encoding, line_ends);
    ends.push_back(from);
  } while (from < size);
  return ends;
}

IteratorPointer open_iterator(UBreakIteratorType type) {
  UErrorCode status = U_ZERO_ERROR;
  IteratorPointer iterator(ubrk_open(type, "", nullptr, 0, &status));
  if (U_FAILURE(status)) iterator.reset();
  return iterator;
}

UnicodeStatus OpenPiece::open(const unsigned char* text, std::size_t from, std::size_t end, std::size_t size,
                              UnicodeEncoding encoding, LineEnds line_ends) {
  ut_.reset();
  bytes_ = text + from;
  if (line_ends == SINGLE_LINE_ENDS_AS_BLANKS) {
    if (!copy_.reserve(end - from + 1)) return UNICODE_NO_MEMORY;
    copy_with_single_line_ends_as_blanks(text, from, end, size, copy_.data);
    bytes_ = copy_.data;
  }
  const auto length = static_cast<int64_t>(end - from);
  UErrorCode status = U_ZERO_ERROR;
  ut_.reset(encoding == UNICODE_FROM_UTF8
                ? utext_openUTF8(nullptr, reinterpret_cast<const char*>(bytes_), length, &status)
                : open_windows_1251(bytes_, length, &status));
  if (U_FAILURE(status)) {
    ut_.reset();
    return status == U_MEMORY_ALLOCATION_ERROR ? UNICODE_NO_MEMORY : UNICODE_FAILED;
  }
  return UNICODE_DONE;
}

#endif
