/*
 * Checks the mask and counting functions against results worked out one byte at a time from the
 * class's own table. CLASSES supplies classes on both sides of what the 16-entry tables can hold,
 * and runs_of makes a text for each. The ClassMaskLoops tests are parameterized by loop and slide
 * a window over that text, so that group borders, short rests and empty input all occur.
 * count_sentence_starts is not among the functions called here.
 */
#include "text_stats/class_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "both_loops.h"

namespace {

// A class whose members have `highs` different high half-bytes: byte h * 16 + 1
// for each h below `highs`, and 0x20.
ByteTable spread_over(int highs) {
  ByteTable members{};
  for (int high = 0; high < highs; ++high) members[high * 16 + 1] = true;
  // 0x20 shares its high half with 0x21, so from three high halves on it adds no new one, but
  // gives the entry for high half 2 a second low half.
  members[0x20] = true;
  return members;
}

ByteTable every_byte() {
  ByteTable members;
  members.fill(true);
  return members;
}

struct ClassCase {
  const char* name;
  ByteTable members;
  bool exact;  // whether the two 16-entry tables can hold it
};

// The limit of eight high halves is met from both sides. The classes with no byte and with every
// byte leave runs_of only one kind of byte to draw from.
const ClassCase CLASSES[] = {
    {"word separators", WORD_SEPARATORS, true},
    {"sentence ends", SENTENCE_ENDS, true},
    {"no byte", ByteTable{}, true},
    {"every byte", every_byte(), false},
    {"eight high halves", spread_over(8), true},
    {"nine high halves", spread_over(9), false},
};

TEST(NibbleClass, HoldsAClassExactlyWhenItHasAtMostEightHighHalves) {
  for (const ClassCase& c : CLASSES) {
    NibbleClass nibbles = make_nibble_class(c.members);
    ASSERT_EQ(nibbles.exact, c.exact) << c.name;
    // A class that does not fit gets empty tables, so there is nothing to compare.
    if (!nibbles.exact) continue;
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ((nibbles.low[b & 15] & nibbles.high[b >> 4]) != 0, c.members[b]) << c.name << ", byte " << b;
    }
  }
}

// Runs of members and of other bytes, of every length from 1 to 70, so that
// runs begin and end at every offset of a 64-byte group.
std::string runs_of(const ByteTable& members, std::uint32_t seed) {
  std::vector<unsigned char> inside, outside;
  for (int b = 0; b < 256; ++b) (members[b] ? inside : outside).push_back(static_cast<unsigned char>(b));
  // The seed is fixed by the caller, so a failure comes back with the same text on the next run.
  std::mt19937 random(seed);
  std::string text;
  // Stops at 400 bytes or more, enough for the largest window used below, 63 + 260 = 323. The flip
  // stands in the loop header so that `continue` on an empty side still moves to the other; one of
  // them always has bytes.
  for (bool member = false; text.size() < 400; member = !member) {
    const std::vector<unsigned char>& bytes = member ? inside : outside;
    if (bytes.empty()) continue;
    for (std::size_t n = 1 + random() % 70; n > 0; --n) text += static_cast<char>(bytes[random() % bytes.size()]);
  }
  return text;
}

class ClassMaskLoops : public BothLoops {};

// Every start in the text and every length up to 260 bytes, so that the
// vector loop's 64-byte groups and the rest after them start anywhere.
TEST_P(ClassMaskLoops, MarkMembersSetsABitForEachMemberAndForEveryPlacePastTheEnd) {
  constexpr std::uint64_t UNTOUCHED = 0x5A5A5A5A5A5A5A5A;
  for (const ClassCase& c : CLASSES) {
    const ByteClass members(c.members);
    const std::string text = runs_of(c.members, 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t start = 0; start < 64; ++start) {
      for (std::size_t size = 0; size <= 260; ++size) {
        const std::size_t words = (size + 63) / 64;
        // One word more than needed serves as a guard. The fill has both set and clear bits, so a
        // mask bit that is never written shows up whichever value it should have.
        std::vector<std::uint64_t> masks(words + 1, UNTOUCHED);
        mark_members(members, bytes + start, size, masks.data());
        // Runs to the end of the last word, not of the text: for size 70 it checks 128 bits, of
        // which 70 to 127 must be set.
        for (std::size_t i = 0; i < words * 64; ++i) {
          const bool expected = i >= size || c.members[bytes[start + i]];
          ASSERT_EQ((masks[i / 64] >> (i % 64) & 1) != 0, expected)
              << c.name << ", bytes " << start << " to " << start + size << ", bit " << i;
        }
        ASSERT_EQ(masks[words], UNTOUCHED) << c.name << ": a word past the masks was written, size " << size;
      }
    }
  }
}

TEST_P(ClassMaskLoops, CountRunStartsCountsTheBytesOutsideThatFollowAMember) {
  for (const ClassCase& c : CLASSES) {
    const ByteClass members(c.members);
    const std::string text = runs_of(c.members, 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t start = 0; start < 64; ++start) {
      for (std::size_t size = 0; size <= 260; ++size) {
        // Each window is entered in both states, as if the byte before it had been a member or
        // not; for size 0 that state must come back unchanged.
        for (bool after_member : {false, true}) {
          std::uint64_t expected = 0;
          bool was_member = after_member;
          for (std::size_t i = 0; i < size; ++i) {
            const bool member = c.members[bytes[start + i]];
            expected += was_member && !member;
            was_member = member;
          }
          bool state = after_member;
          ASSERT_EQ(count_run_starts(members, bytes + start, size, &state), expected)
              << c.name << ", bytes " << start << " to " << start + size << ", after a member " << after_member;
          // The state left behind matters as much as the count: a caller passes it on to the next
          // block.
          ASSERT_EQ(state, was_member) << c.name << ", bytes " << start << " to " << start + size;
        }
      }
    }
  }
}

TEST_P(ClassMaskLoops, CountByteCountsEveryPlaceOfTheByte) {
  std::string text;
  // Multiples of 7 become line ends, other multiples of 11 become 0xFF, and the rest are letters.
  // 0xFF tries a byte that is negative as a signed char.
  for (int k = 0; k < 700; ++k) text += static_cast<char>(k % 7 == 0 ? '\n' : k % 11 == 0 ? '\xFF' : 'a' + k % 26);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // The zero byte does not occur in the text, so its count must be 0 for every window.
  for (unsigned char byte : {'\n', '\xFF', 'a', '\0'}) {
    for (std::size_t start = 0; start < 64; ++start) {
      // The step grows with the size (0 to 8 by ones, then 10, 12, 14, 16, 19), which tries the
      // short lengths closely and keeps the number of long ones down.
      for (std::size_t size = 0; start + size <= text.size(); size += 1 + size / 8) {
        std::uint64_t expected = 0;
        for (std::size_t i = start; i < start + size; ++i) expected += bytes[i] == byte;
        ASSERT_EQ(count_byte(bytes + start, size, byte), expected) << int{byte} << ", bytes " << start << " to " << start + size;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, ClassMaskLoops, EACH_LOOP, loop_name);

}  // namespace
