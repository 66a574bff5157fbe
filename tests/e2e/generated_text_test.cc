// Generated texts of a few hundred kilobytes, full of what is easy to get
// wrong in a fast reader: CR LF pairs and lone CRs across block boundaries,
// zero bytes, 0xFF, capitals to fold, words that share their first bytes, long
// words. The program's counts, report and dictionary files are compared with
// a plain byte-at-a-time reading of the same text done here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "reference.h"
#include "scratch_dir.h"
#include "texts.h"

using namespace text;
using namespace std::string_literals;

namespace {

// ---- The reference: one byte at a time, straight from the rules ----

using reference::dictionary_file;
using reference::dictionary_of;
using reference::Entries;
using reference::report_of;

std::string text_as_read(const std::string& raw) { return reference::file_text(raw); }

// ---- The generated text ----

std::string generated_text(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Words that differ only after their eighth byte, in case; with zero bytes,
  // CRs, 0xFF and Cyrillic; short and long.
  std::vector<std::string> words = {"a", "I", "the", "The", "THE", "abcdefgh", "abcdefghi", "ABCDEFGHJ",
                                    "abcdefghijklmnop", "abcdefghijklmnoq", "x\xff", "\xff\xff", "ab\0cd"s,
                                    "ab", std::string(1, '\0'), "c\rr", "\xc0\xc1\xdf", "\xe0\xe1\xff", "\xa8\xb8",
                                    "don't", "re-use", "\"q\"", "7", "007", std::string(150, 'L'),
                                    std::string(150, 'l') + "m", std::string(301, 'z')};
  for (int i = 0; i < 400; ++i) words.push_back("w" + std::to_string(i * 7919 % 1000));
  const std::vector<std::string> separators = {" ", " ", " ", "\r\n", "\n", ". ", "?! ", ", ", "\t", ":", "...",
                                               "(", ")", "\\", "/", "\r\n\r\n", " \r", "{", "}", "[", "]", ";"};
  std::string raw;
  while (raw.size() < size) {
    raw += words[pick(words.size())];
    raw += separators[pick(separators.size())];
  }
  // CR LF pairs and lone CRs split across the likely block sizes of a reader.
  for (std::size_t block = 4096; block < raw.size(); block *= 2) {
    raw[block - 1] = '\r';
    raw[block] = '\n';
    if (3 * block < raw.size()) raw[3 * block - 1] = '\r';
  }
  return raw;
}

class PipeGeneratedText : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(work.path().empty()) << "no scratch directory"; }
  ScratchDir work;
};

TEST_F(PipeGeneratedText, CountsReportAndDictionaryMatchAByteAtATimeReading) {
  struct Case {
    unsigned seed;
    std::size_t size;
    std::string tail;  // after the generated text
  };
  const Case cases[] = {
      {1, 300'000, ""},
      {2, 200'000, "\x1a and then words that are not part of the text"},
      {3, 70'000, "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::string raw = generated_text(c.seed, c.size) + c.tail;
    work.write("t.txt", raw);
    const std::string text = text_as_read(raw);
    const Entries unsorted = dictionary_of(text);
    Entries sorted = unsorted;
    // std::string compares its bytes as unsigned values, a prefix first.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    ProgramResult result =
        run_program(work.path(), "1\n2\nt.txt\n3\n4\n2\n5\n6\nd0.txt\n7\n1\n8\n2\n6\nd1.txt\n9\n");
    EXPECT_EQ(result.exit_status, 0);
    const std::string save = MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + SAVED;
    EXPECT_EQ(result.output, MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED +
                                 MAIN_MENU + "Dumite sa " + std::to_string(reference::count_words(text)) + "\n" +
                                 MAIN_MENU + "Izrecheniqta sa " + std::to_string(reference::count_sentences(text)) +
                                 "\n" + MAIN_MENU + MAIN_MENU + BUILT + save + MAIN_MENU + ALPHA_MENU +
                                 SORTED_ALPHA_ASCENDING + MAIN_MENU + COUNT_MENU + SORTED_COUNT_DESCENDING + save +
                                 MAIN_MENU + FAREWELL);
    EXPECT_TRUE(read_file(report_path(work)) == report_of(reference::report_text(raw, true)))
        << "the character report differs";
    EXPECT_TRUE(work.read("d0.txt") == dictionary_file("t.txt", "<nesortiran>", unsorted))
        << "the unsorted dictionary differs";
    EXPECT_TRUE(work.read("d1.txt") ==
                dictionary_file("t.txt", "<sortiran po broi na sreshtane na dumata v nizhodqsht>", sorted))
        << "the sorted dictionary differs";
  }
}

// A keyboard text piped in runs from the menu reply's line end to the end
// of the input; 0x1A is a byte like any other there.
TEST_F(PipeGeneratedText, KeyboardTextMatchesAByteAtATimeReading) {
  const std::string raw = generated_text(4, 1'000'000) + "\x1a more \r";
  const std::string text = "\n" + reference::text_as_read(raw, false);
  const std::string keyboard_chosen = MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT;
  ProgramResult words = run_program(work.path(), "1\n1\n3\n" + raw);
  EXPECT_EQ(words.output, keyboard_chosen + "Dumite sa " + std::to_string(reference::count_words(text)) +
                              "\n" + MAIN_MENU + FAREWELL);
  ProgramResult sentences = run_program(work.path(), "1\n1\n4\n" + raw);
  EXPECT_EQ(sentences.output, keyboard_chosen + "Izrecheniqta sa " +
                                  std::to_string(reference::count_sentences(text)) + "\n" + MAIN_MENU + FAREWELL);
  ProgramResult report = run_program(work.path(), "1\n1\n2\n" + raw);
  EXPECT_EQ(report.output, keyboard_chosen + MAIN_MENU + FAREWELL);
  EXPECT_TRUE(read_file(report_path(work)) == report_of(text)) << "the character report differs";
}

}  // namespace
