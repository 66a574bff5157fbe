// Telling a UTF-8 text from a Windows-1251 one, and folding the words of a
// UTF-8 text.
//
// A text is UTF-8 when its well-formed sequences of two to four bytes
// outnumber its ill-formed bytes: a Windows-1251 text fails at once, as its
// letters are hardly ever well-formed UTF-8, while a UTF-8 text with a few
// stray bytes (a Latin-1 letter pasted in, a damaged byte) passes. A byte is
// ill-formed when it belongs to no well-formed sequence, the text being
// decoded from its start as Unicode says: a sequence cut short leaves its
// bytes ill-formed and the byte that cut it starts afresh.
//
// The builder learns only at the end of a text which it was, so it keeps
// each word as it came, with A-Z alone folded, since both foldings agree on
// those. At the end every entry is folded the way the text turned out: as
// Windows-1251 (the capitals 0xC0-0xDF), or as UTF-8 (А-Я, U+0410-U+042F, to
// а-я, its ill-formed bytes left as they are), and the entries that become
// equal are merged.
#pragma once

#include <cstddef>
#include <cstdint>

/// The well-formed sequences of two to four bytes and the ill-formed bytes
/// of a text taken whole: no overlong forms, no surrogates, nothing above
/// U+10FFFF, no sequence cut short (by the end of the text either).
struct Utf8Counts {
  std::uint64_t well_formed = 0;
  std::uint64_t ill_formed = 0;
};
Utf8Counts count_utf8(const unsigned char* text, std::size_t size);

/// The one encoding decision, of the build and of every reading of a text
/// taken whole: UTF-8 when the text's well-formed sequences and the
/// byte-order marks left out before its files, each a well-formed sequence
/// too, outnumber its ill-formed bytes.
constexpr bool decides_utf8(const Utf8Counts& counts, std::uint64_t marks) {
  return counts.well_formed + marks > counts.ill_formed;
}

/// The length of the well-formed UTF-8 sequence of two to four bytes that
/// starts at `text` (of `size` bytes), or 0 when none starts there.
std::size_t well_formed_length(const unsigned char* text, std::size_t size);

/// Folds a word of a UTF-8 text, as it came with A-Z folded, in place: its
/// capitals А-Я; every other byte, ill-formed or not, stays.
void fold_utf8_word(unsigned char* word, std::size_t length);

struct Dictionary;
struct WordIndex;

/// Gives every entry, a word as it came with A-Z alone folded, its final
/// form once the build knows whether the text was UTF-8: folded as UTF-8 if
/// it was, as Windows-1251 if not. The entries that become equal are merged,
/// the first keeping its place and taking the others' counts, so the entries
/// stay in the order of first occurrence. The index is made anew for the
/// merged entries. Returns false, with the dictionary as it was, when there
/// is no memory for the index. `folded`: the words have their final form
/// already (settle_word), and are only merged.
bool settle_entries(Dictionary& dictionary, WordIndex& index, bool utf8, bool folded = false);
/// One stored word's final form, in place, as settle_entries gives it;
/// returns its length.
std::size_t settle_word(char* stored, bool utf8);
