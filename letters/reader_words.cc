#include "letters/reader_words.h"

#include <bit>
#include <cstring>
#include <new>

#include "dictionary/utf8.h"
#include "dictionary/windows_1251.h"
#include "letters/letter_table.h"
#include "letters/utf8_decoding.h"

namespace {

// What a character is to the rule; one may be several (' joins and closes).
enum : unsigned char {
  KIND_LETTER = 1,
  KIND_JOINER = 2,   // joins two letters into one word
  KIND_END = 4,      // ends a sentence, when what follows its run allows
  KIND_BLANK = 8,    // a blank or a line end
  KIND_CLOSER = 16,  // a closing quote or bracket
};

unsigned char kind_of(char32_t c, bool digits) {
  unsigned char kind = 0;
  if (c < 0x80) {
    const char32_t small = c | 0x20;
    if ((small >= 'a' && small <= 'z') || (digits && c >= '0' && c <= '9')) kind |= KIND_LETTER;
  } else if (c < STRAY_BYTE && (c < 0x800 ? small_letters().letter[c] : is_unicode_letter(c))) {
    kind |= KIND_LETTER;
  }
  switch (c) {
    case '\'':
    case 0x2019:  // ’
      kind |= KIND_JOINER | KIND_CLOSER;
      break;
    case '-':
    case 0x2010:  // hyphen
    case 0x2011:  // non-breaking hyphen
      kind |= KIND_JOINER;
      break;
    case '.':
    case '!':
    case '?':
    case 0x2026:  // …
      kind |= KIND_END;
      break;
    case ' ': case '\t': case '\n': case '\r': case '\f': case '\v':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      kind |= KIND_BLANK;
      break;
    case '"': case ')': case ']': case '}':
    case 0xBB:    // »
    case 0x2018:  // ‘
    case 0x201C:  // “, which closes a Bulgarian quotation
    case 0x201D:  // ”
    case 0x203A:  // ›
      kind |= KIND_CLOSER;
      break;
    default:
      if (c >= 0x2000 && c <= 0x200A) kind |= KIND_BLANK;
  }
  return kind;
}

// Everything looked up per character, made once: the kinds of the code
// points below U+0800 and of the Windows-1251 bytes, without and with digits
// as letters, and the folded Windows-1251 bytes.
struct Tables {
  unsigned char small_kind[2][0x800];
  unsigned char kind_1251[2][256];
  unsigned char fold_1251[256];
  unsigned char ascii_lower[128];
};

Tables make_tables() {
  Tables t{};
  for (int digits = 0; digits < 2; ++digits) {
    for (char32_t c = 0; c < 0x800; ++c) t.small_kind[digits][c] = kind_of(c, digits != 0);
    for (int b = 0; b < 256; ++b) {
      const char16_t code = windows_1251_code_point(static_cast<unsigned char>(b));
      t.kind_1251[digits][b] = code == 0xFFFD ? 0 : kind_of(code, digits != 0);
    }
  }
  for (int b = 0; b < 128; ++b) t.ascii_lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
  // A letter whose small form Windows-1251 has not (the micro sign's mu)
  // stays as it is.
  for (int b = 0; b < 256; ++b) {
    t.fold_1251[b] = static_cast<unsigned char>(b);
    const char32_t lower = simple_lower_case(windows_1251_code_point(static_cast<unsigned char>(b)));
    for (int other = 0; other < 256; ++other) {
      if (windows_1251_code_point(static_cast<unsigned char>(other)) == lower) {
        t.fold_1251[b] = static_cast<unsigned char>(other);
        break;
      }
    }
  }
  return t;
}

const Tables& tables() {
  static const Tables* const made = new Tables(make_tables());
  return *made;
}

}  // namespace

LetterEncoding letter_encoding_of(const unsigned char* text, std::size_t size, std::uint64_t marks) {
  const Utf8Counts counts = count_utf8(text, size);
  return decides_utf8(counts, marks) || counts.ill_formed == 0 ? LETTERS_UTF8 : LETTERS_WINDOWS_1251;
}

ReaderWords::ReaderWords(const unsigned char* text, std::size_t size, LetterRule rule)
    : text_(text), size_(size), rule_(rule) {
  const Tables& t = tables();
  const int digits = rule.digits ? 1 : 0;
  ascii_lower_ = t.ascii_lower;
  kinds_ = rule.encoding == LETTERS_WINDOWS_1251 ? t.kind_1251[digits] : t.small_kind[digits];
  lower_ = small_letters().lower;
  fold_1251_ = t.fold_1251;
}

void ReaderWords::grow(std::size_t needed) {
  const std::size_t capacity = (folded_length_ + needed + 8) * 2;
  auto larger = std::make_unique<unsigned char[]>(capacity);
  if (folded_length_ > 0) std::memcpy(larger.get(), folded_.get(), folded_length_);
  folded_ = std::move(larger);
  folded_capacity_ = capacity;
}

bool ReaderWords::next(ReaderWord* word) {
  return rule_.encoding == LETTERS_WINDOWS_1251 ? next_in<LETTERS_WINDOWS_1251>(word) : next_in<LETTERS_UTF8>(word);
}

constexpr std::size_t STRETCH = 64;

std::size_t ascii_letters_at_start(std::uint64_t eight, bool digits);

// Folds the ASCII letters at `text` (of which `size` bytes are left, at
// least eight), eight at a time, into `out`, which has room for STRETCH + 8
// bytes; returns how many, at most STRETCH. Out of the word loop, whose
// other letters it would slow down.
[[gnu::noinline]] std::size_t fold_ascii_letters(const unsigned char* text, std::size_t size, bool digits,
                                                 unsigned char* out) {
  std::size_t run = 0;
  while (run + 8 <= STRETCH && run + 8 <= size) {
    std::uint64_t eight;
    std::memcpy(&eight, text + run, 8);
    const std::size_t letters = ascii_letters_at_start(eight, digits);
    const std::uint64_t folded = eight | 0x2020202020202020ULL;  // A-Z to a-z; 0-9 as they are
    std::memcpy(out + run, &folded, 8);
    run += letters;
    if (letters < 8) break;
  }
  return run;
}

// How many of the eight bytes of `eight`, from the first (the lowest), are
// ASCII letters (and digits, with `digits`) before the first that is not:
// each byte's range tested in its own top bit, with no carry between bytes.
std::size_t ascii_letters_at_start(std::uint64_t eight, bool digits) {
  constexpr std::uint64_t ONES = 0x0101010101010101ULL;
  constexpr std::uint64_t TOPS = 0x8080808080808080ULL;
  const std::uint64_t low = eight & ~TOPS;
  const std::uint64_t small = low | 0x20 * ONES;  // A-Z and a-z to a-z
  std::uint64_t in = ((small + (0x80 - 'a') * ONES) & ~(small + (0x80 - 'z' - 1) * ONES));
  if (digits) in |= (low + (0x80 - '0') * ONES) & ~(low + (0x80 - '9' - 1) * ONES);
  in &= ~eight & TOPS;  // no byte from 0x80 up
  const std::uint64_t outside = ~in & TOPS;
  if constexpr (std::endian::native == std::endian::little) {
    return outside == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(outside)) / 8;
  } else {
    return outside == 0 ? 8 : static_cast<std::size_t>(std::countl_zero(outside)) / 8;
  }
}

// The loop works on copies of the members: its stores of folded bytes could
// otherwise change any of them, as far as the compiler knows, and every
// member would be loaded again after each byte.
template <LetterEncoding encoding>
bool ReaderWords::next_in(ReaderWord* word) {
  const unsigned char* const text = text_;
  const std::size_t size = size_;
  const unsigned char* const kinds = kinds_;
  const bool digits = rule_.digits;
  std::size_t at = at_;
  auto character_at = [&](std::size_t i) -> Character {
    const unsigned char byte = text[i];
    if (encoding == LETTERS_WINDOWS_1251 || byte < 0x80) return {byte, 1, kinds[byte]};
    const DecodedCharacter c = decode_utf8(text + i, size - i);
    return {c.code, c.bytes, c.code < 0x800 ? kinds[c.code] : kind_of(c.code, digits)};
  };

  // To the next letter, noting the sentence ends on the way.
  Character c{};
  for (;;) {
    if (at >= size) {
      at_ = at;
      return false;
    }
    c = character_at(at);
    if ((c.kind & KIND_LETTER) != 0) break;
    at += c.bytes;
    if ((c.kind & KIND_END) == 0) continue;
    Character after{};
    while (at < size && ((after = character_at(at)).kind & KIND_END) != 0) at += after.bytes;
    if (at >= size || (after.kind & (KIND_BLANK | KIND_CLOSER)) != 0) sentence_ended_ = true;
  }
  word->start = at;
  word->starts_sentence = sentence_ended_;
  sentence_ended_ = false;

  const char32_t* const lower = lower_;
  const unsigned char* const ascii_lower = ascii_lower_;
  const unsigned char* const fold_1251 = fold_1251_;
  // The word is folded after the words kept before it, if any.
  const std::size_t start = keep_folded_ ? folded_length_ : 0;
  unsigned char* out = folded_.get() + start;
  std::size_t capacity = folded_capacity_ - start;
  std::size_t length = 0;
  std::size_t characters = 0;
  for (;;) {
    // Room for a stretch of single-byte letters, or one character of four
    // bytes, and the eight readable past them.
    if (length + STRETCH + 8 > capacity) {
      folded_length_ = start + length;
      grow(STRETCH);
      out = folded_.get() + start;
      capacity = folded_capacity_ - start;
    }
    // Most letters are single bytes: ASCII, or every Windows-1251 one.
    const unsigned char* const single_lower = encoding == LETTERS_WINDOWS_1251 ? fold_1251 : ascii_lower;
    std::size_t stretch = 0;
    // In a UTF-8 text, eight bytes at a time while they are ASCII letters.
    if (encoding == LETTERS_UTF8 && c.code < 0x80 && at + 8 <= size) {
      stretch = fold_ascii_letters(text + at, size - at, digits, out + length);
      length += stretch;
      at += stretch;
      if (at < size) c = {text[at], 1, kinds[text[at]]};
    }
    while (stretch < STRETCH && at < size && (encoding == LETTERS_WINDOWS_1251 || c.code < 0x80) &&
           (c.kind & KIND_LETTER) != 0) {
      out[length++] = single_lower[c.code];
      ++stretch;
      if (++at >= size) break;
      const unsigned char byte = text[at];
      c = {byte, 1, kinds[byte]};
      if ((c.kind & KIND_LETTER) == 0 || (encoding == LETTERS_UTF8 && byte >= 0x80)) break;
    }
    if (stretch > 0) {
      characters += stretch;
      if (at >= size) break;
      if (encoding == LETTERS_UTF8 && c.code >= 0x80) c = character_at(at);
      if ((c.kind & KIND_LETTER) != 0) continue;
      if ((c.kind & KIND_JOINER) == 0 || at + c.bytes >= size) break;
      const Character after = character_at(at + c.bytes);
      if ((after.kind & KIND_LETTER) == 0) break;
      std::memcpy(out + length, text + at, c.bytes);
      length += c.bytes;
      ++characters;
      at += c.bytes;
      c = after;
      continue;
    }
    if (encoding == LETTERS_WINDOWS_1251) {
      out[length++] = fold_1251[text[at]];
      ++characters;
      at += c.bytes;
    } else if (c.bytes == 2) {
      // Two-byte letters one after another, as Cyrillic and Greek words are
      // written; each small form takes three bytes at most.
      for (std::size_t run = 1;; ++run) {
        length += put_utf8(lower[c.code], out + length);
        ++characters;
        at += 2;
        if (run == STRETCH / 4 || at + 1 >= size) break;
        const unsigned char lead = text[at];
        const unsigned char next = text[at + 1];
        if (lead < 0xC2 || lead > 0xDF || (next & 0xC0) != 0x80) break;
        const auto code = static_cast<char32_t>((lead & 0x1F) << 6 | (next & 0x3F));
        if ((kinds[code] & KIND_LETTER) == 0) break;
        c.code = code;
      }
    } else {
      length += put_utf8(c.code < 0x800 ? lower[c.code] : simple_lower_case(c.code), out + length);
      ++characters;
      at += c.bytes;
    }
    if (at >= size) break;
    c = character_at(at);
    if ((c.kind & KIND_LETTER) != 0) continue;
    if ((c.kind & KIND_JOINER) == 0 || at + c.bytes >= size) break;
    const Character after = character_at(at + c.bytes);
    if ((after.kind & KIND_LETTER) == 0) break;
    // The joiner is kept as the text has it.
    if (length + c.bytes + 8 > capacity) {
      folded_length_ = start + length;
      grow(c.bytes);
      out = folded_.get() + start;
      capacity = folded_capacity_ - start;
    }
    std::memcpy(out + length, text + at, c.bytes);
    length += c.bytes;
    ++characters;
    at += c.bytes;
    c = after;
  }
  at_ = at;
  folded_length_ = start + length;
  word->end = at;
  word->characters = characters;
  word->folded = out;
  word->folded_offset = start;
  word->folded_length = length;
  return true;
}

ReaderCounts count_reader_words(const unsigned char* text, std::size_t size, LetterRule rule) {
  ReaderCounts counts;
  ReaderWords words(text, size, rule);
  ReaderWord word;
  while (words.next(&word)) {
    ++counts.words;
    if (word.starts_sentence) ++counts.sentences;
  }
  return counts;
}
