// Folding a piece of text at once, as UTF-8 or as Windows-1251, against a
// plain byte-by-byte folding, with both loops; and the marks of what it
// changed, which take a folded word back to its spelling.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "both_loops.h"
#include "dictionary/folding.h"

using namespace std::string_literals;

namespace {

struct Folded {
  std::string bytes;
  std::vector<std::uint64_t> changed;
  bool operator==(const Folded&) const = default;
};

// One byte at a time: A-Z; in Windows-1251 the capitals 0xC0-0xDF; in
// UTF-8 every D0 90-AF, which is А-Я, unless the piece ends between its
// bytes. The marks are the bytes changed beyond A-Z: a UTF-8 capital's second.
Folded plain_fold(WordFolding folding, const std::string& text) {
  Folded out{text, std::vector<std::uint64_t>((text.size() + 63) / 64)};
  auto mark = [&](std::size_t i) { out.changed[i / 64] |= std::uint64_t{1} << (i % 64); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 'A' && b <= 'Z') out.bytes[i] = static_cast<char>(b + 0x20);
    if (folding == FOLD_WINDOWS_1251 && b >= 0xC0 && b <= 0xDF) {
      out.bytes[i] = static_cast<char>(b + 0x20);
      mark(i);
    }
    if (folding == FOLD_UTF8 && b == 0xD0 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x90 && next <= 0x9F) {
        out.bytes[i + 1] = static_cast<char>(next + 0x20);
        mark(i + 1);
      } else if (next >= 0xA0 && next <= 0xAF) {
        out.bytes[i] = '\xD1';
        out.bytes[i + 1] = static_cast<char>(next - 0x20);
        mark(i + 1);
      }
    }
  }
  return out;
}

Folded fold(WordFolding folding, const std::string& text) {
  Folded out{std::string(text.size(), '\0'), std::vector<std::uint64_t>((text.size() + 63) / 64, ~std::uint64_t{0})};
  fold_piece(folding, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
             reinterpret_cast<unsigned char*>(out.bytes.data()), out.changed.data());
  if (folding == FOLD_LATIN) out.changed.assign(out.changed.size(), 0);
  return out;
}

class FoldLoops : public BothLoops {};

// Every capital and its neighbours at every place around the groups of 64
// bytes the vector loop takes, with the piece ending right after it or not.
TEST_P(FoldLoops, EveryFormAtEveryPlace) {
  std::vector<std::string> forms;
  for (int second = 0x80; second <= 0xBF; ++second) forms.push_back("\xD0"s + static_cast<char>(second));
  for (int b = 0x80; b <= 0xFF; ++b) forms.push_back(std::string(1, static_cast<char>(b)));
  forms.push_back("\xD0\xD0\xA0\xD0");
  forms.push_back("Zz\xD1\x80\xD0");
  for (WordFolding folding : {FOLD_LATIN, FOLD_UTF8, FOLD_WINDOWS_1251}) {
    for (const std::string& form : forms) {
      for (std::size_t at = 0; at <= 130; ++at) {
        for (const std::string& filler : {"a"s, "\xD0\x90"s}) {
          std::string text;
          while (text.size() < at) text += filler;
          text.resize(at);
          text += form;
          for (const std::string& after : {""s, " more text after it, past the next group of sixty-four bytes"s}) {
            const std::string piece = text + after;
            ASSERT_EQ(fold(folding, piece), plain_fold(folding, piece)) << "folding " << folding << " at " << at;
          }
        }
      }
    }
  }
}

TEST_P(FoldLoops, RandomTexts) {
  std::mt19937 random(20261216);
  const char bytes[] = {'\xD0', '\xD1', '\x90', '\x9F', '\xA0', '\xAF', '\xB0', '\xC0', '\xDF', 'A', 'z', ' '};
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 400, ' ');
    for (char& c : text) c = bytes[random() % sizeof bytes];
    for (WordFolding folding : {FOLD_UTF8, FOLD_WINDOWS_1251}) {
      ASSERT_EQ(fold(folding, text), plain_fold(folding, text)) << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, FoldLoops, EACH_LOOP, loop_name);

// A word folded on its own is folded as in a piece, and its marks give its
// spelling back (with A-Z folded, as the builder keeps it).
TEST(FoldWord, FoldsAsAPieceAndUnfoldsToItsSpelling) {
  std::mt19937 random(15);
  const char bytes[] = {'\xD0', '\xD1', '\x90', '\x9F', '\xA0', '\xAF', '\xB0', '\xC0', '\xDF', 'a', '\xE9'};
  for (int round = 0; round < 3000; ++round) {
    std::string word(1 + random() % 150, ' ');
    for (char& c : word) c = bytes[random() % sizeof bytes];
    for (WordFolding folding : {FOLD_UTF8, FOLD_WINDOWS_1251}) {
      std::string folded = word;
      std::vector<std::uint64_t> marks((word.size() + 63) / 64, ~std::uint64_t{0});
      fold_word(folding, reinterpret_cast<unsigned char*>(folded.data()), folded.size(), marks.data());
      ASSERT_EQ((Folded{folded, marks}), plain_fold(folding, word)) << "round " << round;
      unfold_word(folding, reinterpret_cast<unsigned char*>(folded.data()), folded.size(), marks.data());
      ASSERT_EQ(folded, word) << "round " << round;
    }
  }
}

}  // namespace
