// Generated texts that put what a fast loop gets wrong at the edges of the
// blocks it reads: CR, CR LF, 0x1A, zero and 0xFF bytes, words that share
// their first eight bytes, words longer than the scratch buffer. Each is read
// in many ways, from a byte at a time up.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "io/text_reader.h"
#include "io/text_source.h"
#include "fake_host.h"

/// Words of every length up to past the scratch buffer's first 100 bytes, in
/// mixed case and Cyrillic capitals, many sharing their first eight bytes,
/// with every kind of separator between them; then CR, CR LF, 0x1A, zero and
/// 0xFF bytes at and around the multiples of `edge`.
inline std::string make_text(std::uint32_t seed, std::size_t size, std::size_t edge, bool with_ctrl_z) {
  std::mt19937 random(seed);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  static const std::vector<std::string> stems = {
      "a", "The", "THE", "cat", "Cat", "\xC0\xC1\xC2", "\xE0\xE1\xE2", "\xA8\xB8", "abcdefgh", "ABCDEFGH", "abcdefghi",
      "abcdefghij", "abcdefghijklmno", "abcdefghijklmnop", "ABCDEFGHIJKLMNOPQ", "w0rd-with'quote\"s", "\xFF\xFE",
      "\xDF\xDE\xC0Z@[", "z", "9", "x\ry", "\x7F\x80\xBF"};
  static const char SEPARATORS[] = "\t\n !(),./:;?[\\]{}";
  std::string text;
  while (text.size() < size) {
    std::size_t kind = pick(20);
    if (kind < 14) {
      text += stems[pick(stems.size())];
    } else if (kind < 16) {
      for (std::size_t n = 1 + pick(24); n > 0; --n) text += static_cast<char>('A' + pick(58));
    } else if (kind == 16) {
      text += std::string(90 + pick(170), static_cast<char>("aQ\xC5"[pick(3)]));  // the scratch buffer grows
    } else {
      text += static_cast<char>(1 + pick(255));  // any byte but zero
    }
    for (std::size_t n = pick(3); n > 0; --n) text += SEPARATORS[pick(sizeof SEPARATORS - 1)];
  }
  static const std::vector<std::string> specials = {"\r", "\r\n", "\n", "\x1A", std::string(1, '\0'), "\xFF", "\r\r\n", "\r\x1A"};
  for (std::size_t at = edge; at + 2 < text.size(); at += edge) {
    std::string special = specials[pick(specials.size())];
    if (!with_ctrl_z && special.find('\x1A') != std::string::npos) special = "\r";
    std::size_t offset = std::min(pick(3), at);  // at the edge or just before it
    text.replace(at - offset, std::min(special.size(), text.size() - (at - offset)), special);
  }
  return text;
}

/// Reads of the stream and blocks of the reader, from a byte at a time up.
struct Reading {
  std::size_t max_read;
  std::size_t block_size;
};
inline const Reading READINGS[] = {{1, 1}, {1, 7}, {3, 2}, {5, 64}, {64, 16}, {61, 100}, {1000, 4096},
                                   {4095, 5000}, {1 << 20, 8191}, {1 << 20, TextReader::DEFAULT_BLOCK_SIZE}};

/// The sizes of the texts, and the distance between their awkward bytes.
struct Texts {
  std::size_t size;
  std::size_t edge;
};
inline const Texts TEXTS[] = {{0, 1}, {1, 1}, {40, 3}, {300, 7}, {5000, 64}, {9000, 4096}, {20000, 61}, {70000, 8191}};

/// Runs `check(raw, reading)` over every text in every reading.
template <typename Check>
void for_each_case(bool with_ctrl_z, Check check) {
  std::uint32_t seed = 1;
  for (const Texts& texts : TEXTS) {
    for (const Reading& reading : READINGS) {
      if (texts.size > 20000 && reading.max_read < 64) continue;  // slow and adds nothing
      std::string raw = make_text(seed++, texts.size, texts.edge, with_ctrl_z);
      SCOPED_TRACE(testing::Message() << "text of " << raw.size() << " bytes (seed " << seed - 1 << "), reads of "
                                      << reading.max_read << ", blocks of " << reading.block_size);
      check(raw, reading);
    }
  }
}

/// An input file holding `raw`, read as the program reads one.
inline std::unique_ptr<TextSource> file_source(const std::string& raw, const Reading& reading) {
  return std::make_unique<TextSource>(
      std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, reading.max_read), reading.block_size);
}
