/*
 * Checks sort_dictionary for its order and for how it treats ties, then drives the two sort menus
 * through a whole session. Small hand-written cases spell out the expected entries, while larger
 * inputs are held against reference::exchange_sort, run on the same entries with the matching
 * predicate. Lists of word and count pairs become a Dictionary through make_dictionary or
 * build_from_file, and entries_of reads them back, so each comparison covers words, counts and
 * order together. The menu test feeds typed replies to a FakeHost and looks for the exact run of
 * texts shown.
 */
#include "dictionary/sort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "awkward_text.h"
#include "dictionaries.h"
#include "dictionary/dictionary.h"
#include "e2e/texts.h"
#include "fake_host.h"
#include "reference.h"

namespace {

// Gives each word a malloc block of its own, terminator included, since the dictionary code
// releases words singly with std::free, as settle_entries does.
Dictionary make_dictionary(const Entries& entries) {
  Dictionary d;
  // One slot more than the entries need, so that an empty list still allocates arrays of one
  // element rather than zero bytes.
  d.capacity = entries.size() + 1;
  d.words = static_cast<char**>(std::malloc(d.capacity * sizeof(char*)));
  d.counts = static_cast<std::int64_t*>(std::calloc(d.capacity, sizeof(std::int64_t)));
  for (const auto& [word, count] : entries) {
    d.words[d.size] = static_cast<char*>(std::malloc(word.size() + 1));
    std::memcpy(d.words[d.size], word.c_str(), word.size() + 1);
    d.counts[d.size] = count;
    ++d.size;
  }
  return d;
}

using Sort = SortOrder;
using Entry = Entries::value_type;

// Each sort with what an exchange sort takes for out of order. Bytes compare
// as unsigned values, a word before its extensions.
struct Against {
  Sort sort;
  // True when a, standing before b, has to change places with it. It must be strict: two entries
  // with count 2 give false either way round, so they stay put.
  bool (*out_of_order)(const Entry&, const Entry&);
};
// Positions 0 to 3 matter too, as the chained test picks its sorts by index.
const Against AGAINST_EXCHANGE_SORT[] = {
    {ALPHA_ASCENDING, [](const Entry& a, const Entry& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) > 0; }},
    {ALPHA_DESCENDING, [](const Entry& a, const Entry& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; }},
    {COUNT_ASCENDING, [](const Entry& a, const Entry& b) { return a.second > b.second; }},
    {COUNT_DESCENDING, [](const Entry& a, const Entry& b) { return a.second < b.second; }},
};

// Holds ties on purpose: ab, 9 and z share count 1, b and a share 2, and both count sorts must
// keep them in that order. The byte E0 would come before the ASCII words if bytes compared as
// signed.
const Entries SAMPLE = {{"b", 2}, {"ab", 1}, {"a", 2}, {"9", 1}, {"\xE0", 3}, {"z", 1}};

struct SortCase {
  const char* name;
  Sort sort;
  Entries expected;
};

TEST(Sorts, GiveTheirOrder) {
  const SortCase cases[] = {
      {"alphabetical ascending", ALPHA_ASCENDING,
       {{"9", 1}, {"a", 2}, {"ab", 1}, {"b", 2}, {"z", 1}, {"\xE0", 3}}},
      {"alphabetical descending", ALPHA_DESCENDING,
       {{"\xE0", 3}, {"z", 1}, {"b", 2}, {"ab", 1}, {"a", 2}, {"9", 1}}},
      {"by count ascending", COUNT_ASCENDING,
       {{"ab", 1}, {"9", 1}, {"z", 1}, {"b", 2}, {"a", 2}, {"\xE0", 3}}},
      {"by count descending", COUNT_DESCENDING,
       {{"\xE0", 3}, {"b", 2}, {"a", 2}, {"ab", 1}, {"9", 1}, {"z", 1}}},
  };
  for (const SortCase& c : cases) {
    Dictionary d = make_dictionary(SAMPLE);
    sort_dictionary(d, c.sort);
    EXPECT_EQ(entries_of(d), c.expected) << c.name;
    // Tiny dictionaries are left as they are.
    for (const Entries& tiny : {Entries{}, Entries{{"only", 4}}}) {
      Dictionary t = make_dictionary(tiny);
      sort_dictionary(t, c.sort);
      EXPECT_EQ(entries_of(t), tiny) << c.name;
    }
  }
}

TEST(Sorts, EqualCountsKeepTheOrderOfAnEarlierSort) {
  Dictionary d = make_dictionary({{"pear", 1}, {"fig", 2}, {"apple", 1}, {"kiwi", 2}, {"date", 1}});
  sort_dictionary(d, ALPHA_ASCENDING);
  sort_dictionary(d, COUNT_DESCENDING);
  // The first sort gives apple, date, fig, kiwi, pear; the second moves the two words of count 2
  // forward and leaves each group alphabetical.
  EXPECT_EQ(entries_of(d), (Entries{{"fig", 2}, {"kiwi", 2}, {"apple", 1}, {"date", 1}, {"pear", 1}}));
}

TEST(Sorts, MatchTheExchangeSortOnManyDictionaries) {
  // A fixed seed repeats the same dictionaries on every run, so a failing round can be reproduced
  // from its number.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    Entries entries;
    std::size_t size = random() % 60;
    for (std::size_t i = 0; i < size; ++i) {
      std::string word;
      std::size_t length = random() % 4;
      // The index stays within 0 to 4, which leaves out the literal's terminating zero; a length
      // of 0 gives the empty word.
      for (std::size_t k = 0; k < length; ++k) word += static_cast<char>("ab\xE0\x7F\x01"[random() % 5]);
      bool seen = false;
      for (const auto& e : entries) seen = seen || e.first == word;
      // Words stay distinct, as in a dictionary, while counts of only 1 to 4 make ties common.
      if (!seen) entries.emplace_back(word, 1 + random() % 4);
    }
    for (const Against& s : AGAINST_EXCHANGE_SORT) {
      Dictionary d = make_dictionary(entries);
      sort_dictionary(d, s.sort);
      Entries expected = entries;
      reference::exchange_sort(expected, s.out_of_order);
      EXPECT_EQ(entries_of(d), expected) << "round " << round;
    }
  }
}

// Many equal counts and words sharing their first eight bytes or more, built
// from generated texts; each sort after each other one, as a user may chain them.
TEST(Sorts, MatchTheExchangeSortOnBuiltDictionaries) {
  for (std::uint32_t seed : {7u, 8u, 9u}) {
    Dictionary dictionary;
    ASSERT_TRUE(build_from_file(make_text(seed, 30000, 97, false), dictionary));
    // Taken once per seed: from here both sides are sorted in step and never reset, so each pair
    // of sorts starts from the order the last pair left.
    Entries expected = entries_of(dictionary);
    for (int first = 0; first < 4; ++first) {
      for (int second = 0; second < 4; ++second) {
        sort_dictionary(dictionary, AGAINST_EXCHANGE_SORT[first].sort);
        reference::exchange_sort(expected, AGAINST_EXCHANGE_SORT[first].out_of_order);
        sort_dictionary(dictionary, AGAINST_EXCHANGE_SORT[second].sort);
        reference::exchange_sort(expected, AGAINST_EXCHANGE_SORT[second].out_of_order);
        ASSERT_EQ(entries_of(dictionary), expected) << "seed " << seed << ", sorts " << first << " then " << second;
      }
    }
  }
}

TEST(SortMenus, ShowAgainUntilTheReplyIsOneToThree) {
  struct MenuCase {
    std::string command;
    const std::string& menu;
  };
  const MenuCase menus[] = {{"7", text::ALPHA_MENU}, {"8", text::COUNT_MENU}};
  for (const MenuCase& m : menus) {
    FakeHost host({"1\n2\nin.txt\n5\n" + m.command + "\n0\n4\nx\n-1\n3\n" + m.command + "\n2\n9\n"});
    host.files["in.txt"] = "b a b";
    std::string shown = run_session_on(host);
    const std::string& sorted = m.command == "7" ? text::SORTED_ALPHA_DESCENDING : text::SORTED_COUNT_DESCENDING;
    // Five menus in a row: one for the command and one after each of the refused replies 0, 4, x
    // and -1. Then 3 goes back, and the second visit sorts with 2.
    EXPECT_NE(shown.find(text::MAIN_MENU + m.menu + m.menu + m.menu + m.menu + m.menu + text::BACK_TO_MAIN_MENU +
                         text::MAIN_MENU + m.menu + sorted + text::MAIN_MENU + text::FAREWELL),
              std::string::npos)
        << m.command;
  }
}

}  // namespace
