// --unicode on threads: random texts of the bytes that matter at a part's
// edge, cut into parts forced small, give the words, the sentences and the
// dictionary of one thread. (A failed allocation on a thread is tried
// beside one thread's in unicode_words_test.cc.)
#include "segmentation/unicode_parts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "segmentation/unicode_words.h"

using namespace std::string_literals;

namespace {

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string entries_of(const Dictionary& d) {
  std::string out;
  for (std::size_t i = 0; i < d.size; ++i) out += d.words[i] + " "s + std::to_string(d.counts[i]) + "|";
  return out;
}

struct Reading {
  std::uint64_t words = 0;
  std::uint64_t sentences = 0;
  std::string entries;
  bool operator==(const Reading&) const = default;
};

Reading read_text(const std::string& text, UnicodeEncoding encoding, unsigned jobs) {
  Reading r;
  EXPECT_EQ(unicode_count_words(bytes_of(text), text.size(), encoding, &r.words, jobs), UNICODE_DONE);
  EXPECT_EQ(unicode_count_sentences(bytes_of(text), text.size(), encoding, &r.sentences, jobs), UNICODE_DONE);
  Dictionary d;
  EXPECT_EQ(unicode_build_dictionary(bytes_of(text), text.size(), encoding, d, nullptr, jobs), UNICODE_DONE);
  EXPECT_EQ(d.utf8, encoding == UNICODE_FROM_UTF8);
  r.entries = entries_of(d);
  return r;
}

class Sizes {
 public:
  Sizes(std::size_t part, std::size_t piece) : part_(unicode_part_size), piece_(unicode_piece_limit) {
    unicode_part_size = part;
    unicode_piece_limit = piece;
  }
  ~Sizes() {
    unicode_part_size = part_;
    unicode_piece_limit = piece_;
  }

 private:
  std::size_t part_;
  std::size_t piece_;
};

class UnicodeParts : public testing::Test {
 protected:
  void SetUp() override {
    if (!unicode_available()) GTEST_SKIP() << "built without ICU (Debian: libicu-dev): there is no --unicode";
  }
};

// What a part may start or end beside: line ends of every kind, empty lines,
// a byte-order mark inside the text, stray and cut UTF-8 sequences, a zero
// byte, combining marks and joiners after a line end, words that the rules
// join over punctuation, and scripts that ICU splits by its dictionaries.
const std::vector<std::string> FRAGMENTS = {
    "\n", "\n", "\r\n", "\n\n", "\r", " ", " ", ". ", "? ", "! ", ",", "\t", "\0"s,
    "a", "Word", "Ёлка", "ёлка", "Straße", "日本語の", "ภาษาไทย", "ΟΔΟΣ", "don't", "3.14", "e-mail", "_",
    "\xCC\x81", "\xE2\x80\x8D", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xEF\xBB\xBF", "\xE9", "\xD0", "\xE2\x80",
    "„", "“", "—", "…", "Mr. ", "U.S.A. ",
};

std::string random_text(std::mt19937& random, std::size_t fragments) {
  std::string text;
  for (std::size_t i = 0; i < fragments; ++i) text += FRAGMENTS[random() % FRAGMENTS.size()];
  return text;
}

TEST_F(UnicodeParts, PartsCutAfterLineEndsGiveTheOneThreadReading) {
  std::mt19937 random(2029);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const std::string text = random_text(random, 100 + random() % 700);
    // A Windows-1251 reading of the same bytes: every byte a character.
    for (UnicodeEncoding encoding : {UNICODE_FROM_UTF8, UNICODE_FROM_WINDOWS_1251}) {
      SCOPED_TRACE(encoding);
      // Pieces of one thread's reading as they are, and small, so that
      // sentences are counted in many.
      for (std::size_t piece : {std::size_t{1} << 30, std::size_t{64}}) {
        SCOPED_TRACE(piece);
        Sizes one(std::size_t{1} << 20, piece);
        const Reading alone = read_text(text, encoding, 1);
        Sizes small(1, piece);
        for (unsigned jobs : {2u, 3u, 7u, 16u}) {
          SCOPED_TRACE(jobs);
          EXPECT_TRUE(read_text(text, encoding, jobs) == alone);
        }
      }
    }
  }
}

// Every cut lies after a line feed or at a piece's end, and the parts cover
// the text in order.
TEST_F(UnicodeParts, CutsOnlyAfterLineFeedsOrAtPieceEnds) {
  const Sizes small(1, std::size_t{1} << 30);
  std::mt19937 random(32);
  const std::string text = random_text(random, 400);
  const auto* bytes = bytes_of(text);
  const std::vector<std::size_t> pieces = {text.size() / 3, text.size()};
  for (PartCuts cuts : {CUT_AT_PIECE_ENDS, CUT_AFTER_LINE_ENDS}) {
    for (unsigned jobs : {1u, 2u, 16u}) {
      const std::vector<TextPart> parts = parts_of(bytes, text.size(), pieces, jobs, cuts, 3);
      ASSERT_FALSE(parts.empty());
      EXPECT_EQ(parts.front().from, 0u);
      EXPECT_EQ(parts.back().end, text.size());
      if (jobs == 1) {
        EXPECT_EQ(parts.size(), 1u);
      } else if (jobs == 16) {
        EXPECT_GT(parts.size(), cuts == CUT_AT_PIECE_ENDS ? 1u : 10u);
      }
      for (std::size_t k = 0; k < parts.size(); ++k) {
        EXPECT_LT(parts[k].from, parts[k].end);
        if (k > 0) {
          EXPECT_EQ(parts[k].from, parts[k - 1].end);
        }
        const std::size_t end = parts[k].end;
        const bool at_piece_end = end == pieces[0] || end == pieces[1];
        EXPECT_TRUE(at_piece_end || (cuts == CUT_AFTER_LINE_ENDS && bytes[end - 1] == '\n')) << end;
      }
    }
  }
  EXPECT_EQ(parts_of(bytes, 0, {0}, 4, CUT_AFTER_LINE_ENDS, 1).size(), 1u);
}

}  // namespace
