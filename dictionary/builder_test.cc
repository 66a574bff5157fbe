// The build's fast loops (words found from bit masks, short words folded and
// hashed eight bytes at a time, the index of first eight bytes) against the
// plain build of tests/reference.h, on texts with the awkward bytes at the
// edges of the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "awkward_text.h"
#include "both_loops.h"
#include "dictionaries.h"
#include "dictionary/dictionary.h"
#include "reference.h"

namespace {

class BuildLoops : public BothLoops {};

TEST_P(BuildLoops, MatchThePlainBuild) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    Dictionary dictionary;
    ASSERT_TRUE(build_from_file(raw, dictionary, reading.max_read, reading.block_size));
    Entries expected = reference::dictionary_of(reference::text_as_read(raw, true));
    EXPECT_EQ(entries_of(dictionary), expected);
    EXPECT_EQ(dictionary.capacity, std::max<std::size_t>(100, (expected.size() + 99) / 100 * 100));
    for (std::size_t i = dictionary.size; i < dictionary.capacity; ++i) ASSERT_EQ(dictionary.counts[i], 0);
  });
}

INSTANTIATE_TEST_SUITE_P(, BuildLoops, EACH_LOOP, loop_name);

}  // namespace
