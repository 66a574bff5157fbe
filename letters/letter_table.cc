/*
 * Answers letter and lower-case queries from the included table, by bitmap and by binary search,
 * and keeps both answers for codes below U+0800 in one shared table.
 */
#include "letters/letter_table.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {
// The generated table: made in the build tree from Debian's unicode-data, or
// the copy kept in this folder (CMakeLists.txt decides).
#include TEXTAN_LETTER_TABLE

constexpr char32_t LAST_CODE_POINT = 0x10FFFF;

SmallLetters make_small_letters() {
  SmallLetters small{};
  for (char32_t c = 0; c < 0x800; ++c) {
    small.letter[c] = is_unicode_letter(c);
    small.lower[c] = c;
  }
  for (const auto& pair : LOWER_CASE_PAIRS) {
    if (pair[0] < 0x800) small.lower[pair[0]] = pair[1];
  }
  return small;
}

}  // namespace

bool is_unicode_letter(char32_t c) {
  if (c > LAST_CODE_POINT) return false;
  // U+0430 takes block 4, then word 1 (0x30 >> 5), bit 16; a larger code than the check above
  // allows could index past the block table.
  const std::uint32_t* bitmap = LETTER_BITMAPS[LETTER_BLOCK_OF[c >> 8]];
  return (bitmap[(c & 0xFF) >> 5] >> (c & 31) & 1) != 0;
}

char32_t simple_lower_case(char32_t c) {
  const auto* end = std::end(LOWER_CASE_PAIRS);
  // The search needs the pairs in ascending order of their first element.
  const auto* at = std::lower_bound(std::begin(LOWER_CASE_PAIRS), end, c,
                                    [](const char32_t(&pair)[2], char32_t code) { return pair[0] < code; });
  return at != end && (*at)[0] == c ? (*at)[1] : c;
}

const SmallLetters& small_letters() {
  // Built once, on the first call, and never freed, so references stay valid through exit.
  static const SmallLetters* const made = new SmallLetters(make_small_letters());
  return *made;
}
