// Words chosen to defeat a word hash with a fixed seed: the attacker's model,
// the hash the dictionary's index used before its hash was keyed afresh in
// every run, and words that all share that hash, beside random words of the
// same shape. Used by the tests and by the benchmark.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace colliding {

/// The old word hash, with its fixed seed: the bytes taken eight at a time as
/// little-endian numbers, each mixed in by a 64-bit multiplication and a
/// shift; the last bytes, fewer than eight, with the length.
inline std::uint32_t fixed_hash(const std::string& word) {
  auto load = [&word](std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 8 && at + k < word.size(); ++k) {
      v |= std::uint64_t{static_cast<unsigned char>(word[at + k])} << (8 * k);
    }
    return v;
  };
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::size_t i = 0;
  for (; i + 8 <= word.size(); i += 8) {
    state = (state ^ load(i)) * 0xBF58476D1CE4E5B9ULL;
    state ^= state >> 31;
  }
  return static_cast<std::uint32_t>(((state ^ load(i) ^ word.size()) * 0xFF51AFD7ED558CCDULL) >> 32);
}

/// `count` distinct words of `chunks` eight-byte pieces (at most 2^(chunks-1)
/// of them) that all share their fixed_hash, under any seed: flipping the top
/// bit of a piece flips the top bit of the product, which the shift turns
/// into bits 63 and 32 of the state, and the next piece flips those two back.
/// Piece j's byte 7 is 'a' or 0xE1 (a lowercase letter in Windows-1251), its
/// byte 4 'b' or 'c'; the other bytes are lowercase Latin letters.
inline std::vector<std::string> same_hash_words(std::size_t count, std::size_t chunks) {
  std::vector<std::string> words;
  words.reserve(count);
  for (std::uint64_t n = 0; n < count; ++n) {
    std::string word;
    bool flipped_before = false;
    for (std::size_t j = 0; j < chunks; ++j) {
      const bool flipped = j + 1 < chunks && ((n >> j) & 1) != 0;
      std::string piece = "klmnbpqa";
      if (flipped != flipped_before) piece[7] = static_cast<char>(0xE1);
      if (flipped_before) piece[4] = 'c';
      word += piece;
      flipped_before = flipped;
    }
    words.push_back(word);
  }
  return words;
}

/// `count` words of the same shape drawn at random from the same letters,
/// from `seed`: distinct but for a chance of about 2^-400.
inline std::vector<std::string> random_words(std::size_t count, std::size_t chunks, std::uint64_t seed) {
  std::vector<std::string> words;
  words.reserve(count);
  for (std::uint64_t n = 0; n < count; ++n) {
    std::string word;
    for (std::size_t j = 0; j < chunks * 8; ++j) {
      std::uint64_t z = (seed += 0x9E3779B97F4A7C15ULL);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      z ^= z >> 31;
      word += (j % 8 == 7 && z % 3 == 0) ? static_cast<char>(0xE1) : static_cast<char>('a' + z % 26);
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace colliding
