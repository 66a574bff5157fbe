// The fast loops (text-mode decoding, the two counters, the byte histogram,
// the dictionary build and the sorts) against plain byte-at-a-time versions
// written here, on generated texts that put CR, CR LF, 0x1A, zero and 0xFF
// bytes at the edges of the blocks the text is read in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/text_reader.h"
#include "console/text_source.h"
#include "dictionary/dictionary.h"
#include "dictionary/sort.h"
#include "fake_host.h"
#include "reference.h"
#include "text_stats/char_report.h"
#include "text_stats/class_masks.h"
#include "text_stats/counts.h"

namespace {

// ------------------------------------------------------------ the references

using reference::count_runs;
using reference::ends_sentence;
using reference::exchange_sort;
using reference::separates_words;
using reference::text_as_read;

unsigned char fold_reference(unsigned char c) {
  return ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) ? static_cast<unsigned char>(c + 0x20) : c;
}

struct Entry {
  std::string word;
  std::int64_t count;
  bool operator==(const Entry&) const = default;
};

// Words in the order of first occurrence, found by a linear search; a word
// is kept only up to a zero byte in it.
std::vector<Entry> dictionary_reference(const std::string& text) {
  std::vector<Entry> entries;
  std::string word;
  bool in_word = false;
  auto end_word = [&] {
    std::string key = word.substr(0, word.find('\0'));
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.word == key; });
    if (found != entries.end()) {
      ++found->count;
    } else {
      entries.push_back({key, 1});
    }
    word.clear();
  };
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (separates_words(byte)) {
      if (in_word) end_word();
      in_word = false;
    } else {
      word += static_cast<char>(fold_reference(byte));
      in_word = true;
    }
  }
  if (in_word) end_word();
  return entries;
}

// Bytes compared as unsigned values, a word before its extensions.
bool word_after(const Entry& a, const Entry& b) {
  return std::lexicographical_compare(b.word.begin(), b.word.end(), a.word.begin(), a.word.end(),
                                      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}
bool word_before(const Entry& a, const Entry& b) { return word_after(b, a); }
bool count_above(const Entry& a, const Entry& b) { return a.count > b.count; }
bool count_below(const Entry& a, const Entry& b) { return a.count < b.count; }

// ------------------------------------------------------------ the texts

// Words of every length up to past the scratch buffer's first 100 bytes, in
// mixed case and Cyrillic capitals, many sharing their first eight bytes,
// with every kind of separator between them; then CR, CR LF, 0x1A, zero and
// 0xFF bytes at and around the multiples of `edge`.
std::string make_text(std::uint32_t seed, std::size_t size, std::size_t edge, bool with_ctrl_z) {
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

// The decoded text as a file's text source hands it out.
std::string read_all(TextSource& source) {
  std::string text;
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) text.append(reinterpret_cast<const char*>(data), size);
  return text;
}

std::unique_ptr<TextSource> file_source(const std::string& raw, std::size_t max_read, std::size_t block_size) {
  return std::make_unique<TextSource>(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, max_read),
                                      block_size);
}

// Reads of the stream and blocks of the reader, from a byte at a time up.
struct Reading {
  std::size_t max_read;
  std::size_t block_size;
};
const Reading READINGS[] = {{1, 1}, {1, 7}, {3, 2}, {5, 64}, {64, 16}, {61, 100}, {1000, 4096},
                            {4095, 5000}, {1 << 20, 8191}, {1 << 20, TextReader::DEFAULT_BLOCK_SIZE}};

struct Texts {
  std::size_t size;
  std::size_t edge;
};
const Texts TEXTS[] = {{0, 1}, {1, 1}, {40, 3}, {300, 7}, {5000, 64}, {9000, 4096}, {20000, 61}, {70000, 8191}};

// Runs `check` over every text and reading, with the vector loops on and off.
template <typename Check>
void for_each_case(bool with_ctrl_z, Check check) {
  for (bool vector : {true, false}) {
    enable_vector_loops(vector);
    std::uint32_t seed = 1;
    for (const Texts& texts : TEXTS) {
      for (const Reading& reading : READINGS) {
        if (texts.size > 20000 && reading.max_read < 64) continue;  // slow and adds nothing
        std::string raw = make_text(seed++, texts.size, texts.edge, with_ctrl_z);
        SCOPED_TRACE(testing::Message() << "vector loops " << vector << ", text of " << raw.size() << " bytes (seed "
                                        << seed - 1 << "), reads of " << reading.max_read << ", blocks of "
                                        << reading.block_size);
        check(raw, reading);
      }
    }
  }
  enable_vector_loops(true);
}

// ------------------------------------------------------------ the tests

TEST(FastPaths, FileDecodingMatchesByteByByte) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    auto source = file_source(raw, reading.max_read, reading.block_size);
    EXPECT_EQ(read_all(*source), text_as_read(raw, true));
  });
}

TEST(FastPaths, ConsoleDecodingReadsPast0x1A) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    ScriptedInput input({raw}, reading.max_read);
    TextReader reader(input, TEXT_CONSOLE, reading.block_size);
    std::string text;
    const unsigned char* data;
    std::size_t size;
    while (reader.next_block(&data, &size)) text.append(reinterpret_cast<const char*>(data), size);
    EXPECT_EQ(text, text_as_read(raw, false));
  });
}

TEST(FastPaths, CountsMatchTheTwoStateMachine) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    std::string text = text_as_read(raw, true);
    auto words = file_source(raw, reading.max_read, reading.block_size);
    EXPECT_EQ(count_words(*words), count_runs(text, separates_words));
    auto sentences = file_source(raw, reading.max_read, reading.block_size);
    EXPECT_EQ(count_sentences(*sentences), count_runs(text, ends_sentence));
  });
}

// Every split of a text into two blocks, so that a run starts and ends at
// every offset of the 64-byte groups the vector loop takes.
TEST(FastPaths, RunCounterAcrossEverySplit) {
  for (bool vector : {true, false}) {
    enable_vector_loops(vector);
    std::string text = text_as_read(make_text(99, 300, 5, false), true);
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t split = 0; split <= text.size(); ++split) {
      for (const ByteTable* boundaries : {&WORD_SEPARATORS, &SENTENCE_ENDS}) {
        RunCounter counter(*boundaries);
        counter.add(data, split);
        counter.add(data + split, text.size() - split);
        auto reference = count_runs(text, boundaries == &WORD_SEPARATORS ? separates_words : ends_sentence);
        ASSERT_EQ(counter.total(), reference) << "vector loops " << vector << ", split at " << split;
      }
    }
  }
  enable_vector_loops(true);
}

// A class that the two 16-entry tables cannot hold falls back to the table.
TEST(FastPaths, ClassOfNineHighHalvesUsesTheTable) {
  ByteTable wide{};
  for (int high = 0; high < 9; ++high) wide[high * 16 + 1] = true;
  ASSERT_FALSE(make_nibble_class(wide).exact);
  ASSERT_TRUE(make_nibble_class(WORD_SEPARATORS).exact);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7 % 256);
  RunCounter counter(wide);
  counter.add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  EXPECT_EQ(counter.total(), count_runs(text, [](unsigned char c) { return c % 16 == 1 && c < 144; }));
}

TEST(FastPaths, HistogramMatchesByteByByte) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    ByteCounts reference{};
    for (char c : text_as_read(raw, true)) ++reference[static_cast<unsigned char>(c)];
    auto source = file_source(raw, reading.max_read, reading.block_size);
    EXPECT_EQ(count_bytes(*source), reference);
  });
}

std::vector<Entry> entries_of(const Dictionary& dictionary) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < dictionary.size; ++i) entries.push_back({dictionary.words[i], dictionary.counts[i]});
  return entries;
}

bool build(const std::string& raw, const Reading& reading, Dictionary& dictionary) {
  ScriptedInput keyboard({});
  StringOutput screen;
  Console console(keyboard, false, screen);
  auto source = file_source(raw, reading.max_read, reading.block_size);
  return build_dictionary(*source, console, dictionary);
}

TEST(FastPaths, DictionaryMatchesALinearSearch) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    Dictionary dictionary;
    ASSERT_TRUE(build(raw, reading, dictionary));
    std::vector<Entry> reference = dictionary_reference(text_as_read(raw, true));
    EXPECT_EQ(entries_of(dictionary), reference);
    EXPECT_EQ(dictionary.capacity, std::max<std::size_t>(100, (reference.size() + 99) / 100 * 100));
    for (std::size_t i = dictionary.size; i < dictionary.capacity; ++i) ASSERT_EQ(dictionary.counts[i], 0);
  });
}

// Many equal counts and words sharing their first eight bytes or more; each
// sort after each other one, as a user may chain them.
TEST(FastPaths, SortsMatchTheExchangeSort) {
  struct Sort {
    void (*sort)(Dictionary&, Console&);
    bool (*out_of_order)(const Entry&, const Entry&);
  };
  const Sort sorts[] = {{sort_alphabetical_ascending, word_after},
                        {sort_alphabetical_descending, word_before},
                        {sort_by_count_ascending, count_above},
                        {sort_by_count_descending, count_below}};
  for (std::uint32_t seed : {7u, 8u, 9u}) {
    std::string raw = make_text(seed, 30000, 97, false);
    Dictionary dictionary;
    ASSERT_TRUE(build(raw, {1 << 20, TextReader::DEFAULT_BLOCK_SIZE}, dictionary));
    std::vector<Entry> reference = entries_of(dictionary);
    ScriptedInput keyboard({});
    StringOutput screen;
    Console console(keyboard, false, screen);
    for (int first = 0; first < 4; ++first) {
      for (int second = 0; second < 4; ++second) {
        sorts[first].sort(dictionary, console);
        exchange_sort(reference, sorts[first].out_of_order);
        sorts[second].sort(dictionary, console);
        exchange_sort(reference, sorts[second].out_of_order);
        ASSERT_EQ(entries_of(dictionary), reference) << "seed " << seed << ", sorts " << first << " then " << second;
      }
    }
  }
}

}  // namespace
