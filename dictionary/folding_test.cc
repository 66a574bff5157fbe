// Folding a piece of text's A-Z at once, sixteen bytes at a time where the
// processor can, against a plain byte-by-byte folding; and the Windows-1251
// folding of one byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "dictionary/folding.h"

namespace {

std::string plain_fold(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return out;
}

std::string fold(const std::string& text) {
  std::string out(text.size(), '\x55');
  fold_latin_piece(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// Every byte at every place around the groups the vector loop takes, with
// the piece ending right after it or not: A-Z alone change, whatever their
// neighbours, and nothing is written past the piece.
TEST(FoldLatinPiece, EveryByteAtEveryPlace) {
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at = 0; at <= 40; ++at) {
      for (const std::string after : {"", "Zz after it, past the next group"}) {
        const std::string piece = std::string(at, 'Q') + static_cast<char>(b) + after;
        std::string room(piece.size() + 16, '\x55');
        fold_latin_piece(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(),
                         reinterpret_cast<unsigned char*>(room.data()));
        ASSERT_EQ(room.substr(0, piece.size()), plain_fold(piece)) << "byte " << b << " at " << at;
        ASSERT_EQ(room.substr(piece.size()), std::string(16, '\x55')) << "byte " << b << " at " << at;
      }
    }
  }
}

TEST(FoldLatinPiece, RandomTexts) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 200, ' ');
    for (char& c : text) c = static_cast<char>(random() % 256);
    ASSERT_EQ(fold(text), plain_fold(text)) << "round " << round;
  }
}

// As Windows-1251: A-Z and the capitals А-Я, 0xC0-0xDF, and nothing else.
TEST(FoldByte, LatinAndTheWindows1251Capitals) {
  for (int b = 0; b < 256; ++b) {
    const bool capital = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF);
    EXPECT_EQ(fold_byte(static_cast<unsigned char>(b)), capital ? b + 0x20 : b) << "byte " << b;
  }
}

}  // namespace
