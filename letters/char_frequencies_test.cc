#include "letters/char_frequencies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "letters/utf8_decoding.h"

namespace {

std::vector<CharCount> counted_in_blocks(const std::string& text, std::size_t block, bool letters_only = false) {
  CharacterCounter counter;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size(); at += block) {
    counter.add(bytes + at, std::min(block, text.size() - at));
  }
  return counter.finish(letters_only, false);
}

std::vector<std::pair<char32_t, std::int64_t>> plain(const std::vector<CharCount>& counts) {
  std::vector<std::pair<char32_t, std::int64_t>> entries;
  for (const CharCount& c : counts) entries.emplace_back(c.code, c.count);
  return entries;
}

// Texts with sequences of two, three and four bytes, stray bytes, a sequence
// cut short by another byte and by the end: counted in blocks of every size,
// they give what one block gives, and that is their characters.
TEST(CharacterCounter, BlocksOfEverySizeCountAsOneBlock) {
  const std::string A7 = "\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0\xD0\xB0";  // а seven times
  struct Case {
    std::string text;
    std::vector<std::pair<char32_t, std::int64_t>> expected;
  };
  const std::vector<Case> cases = {
      {"a\xD0\xB0" "a", {{'a', 2}, {0x430, 1}}},
      {"\xE2\x80\x9E\xD0\x97\xE2\x80\x9C \xF0\x9F\x98\x80!", {{0x201E, 1}, {0x417, 1}, {0x201C, 1}, {' ', 1},
                                                              {0x1F600, 1}, {'!', 1}}},
      // Strays among more sequences: still UTF-8.
      {A7 + "x\xE9y\xE2\x80z\xF0\x9F", {{0x430, 7}, {'x', 1}, {STRAY_BYTE + 0xE9, 1}, {'y', 1}, {STRAY_BYTE + 0xE2, 1},
                                   {STRAY_BYTE + 0x80, 1}, {'z', 1}, {STRAY_BYTE + 0xF0, 1}, {STRAY_BYTE + 0x9F, 1}}},
      {A7 + "\xED\xA0\x80\xC0\xAF\xD0", {{0x430, 7}, {STRAY_BYTE + 0xED, 1}, {STRAY_BYTE + 0xA0, 1}, {STRAY_BYTE + 0x80, 1},
                                    {STRAY_BYTE + 0xC0, 1}, {STRAY_BYTE + 0xAF, 1}, {STRAY_BYTE + 0xD0, 1}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (std::size_t block = 1; block <= c.text.size() + 1; ++block) {
      EXPECT_EQ(plain(counted_in_blocks(c.text, block)), c.expected) << "blocks of " << block;
    }
  }
}

// Blocks of every size give what one block gives.
TEST(CharacterCounter, FoundByTheFuzzer) {
  const std::string text = "\xE2\xB0\x9F\xB2\xD0\xB5\xD0\xB9\xD0\x9C\xE2\x80,  \xBA\xD0\xB0\xD0\xB7\xD0\xB0 \xB0 "
                           "\xD1\x82\xD0\xBE";
  const auto whole = plain(counted_in_blocks(text, text.size()));
  for (std::size_t block = 1; block <= text.size(); ++block) {
    EXPECT_EQ(plain(counted_in_blocks(text, block)), whole) << "blocks of " << block;
  }
}

TEST(CharacterCounter, MoreStraysThanSequencesReadAsWindows1251) {
  // Москва in Windows-1251, one accidental sequence (\xEA\x98 is none) and 0x98 itself.
  const std::string text = "\xCC\xEE\xF1\xEA\xE2\xE0 \x98";
  const std::vector<std::pair<char32_t, std::int64_t>> expected = {
      {0x41C, 1}, {0x43E, 1}, {0x441, 1}, {0x43A, 1}, {0x432, 1}, {0x430, 1}, {' ', 1}, {STRAY_BYTE + 0x98, 1}};
  for (std::size_t block = 1; block <= text.size(); ++block) {
    EXPECT_EQ(plain(counted_in_blocks(text, block)), expected) << "blocks of " << block;
  }
  // Only the letters, folded: М and м are one.
  EXPECT_EQ(plain(counted_in_blocks("\xCC\xEC\xEC!", 2, true)), (std::vector<std::pair<char32_t, std::int64_t>>{{0x43C, 3}}));
}

}  // namespace
