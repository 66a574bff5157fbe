#include "io/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "awkward_text.h"
#include "io/text_source.h"
#include "fake_host.h"
#include "reference.h"

namespace {

struct Decoded {
  std::string text;
  bool failed;
};

// Reads a whole text through the reader, handing it out in reads of at most
// `max_read` bytes so that pairs fall across block boundaries.
Decoded decode(const std::string& raw, TextMode mode, std::size_t max_read, std::size_t block_size = 64) {
  ScriptedInput in({raw}, max_read);
  TextReader reader(in, mode, block_size);
  Decoded result{"", false};
  const unsigned char* data;
  std::size_t size;
  while (reader.next_block(&data, &size)) result.text.append(reinterpret_cast<const char*>(data), size);
  result.failed = reader.failed();
  return result;
}

struct DecodeCase {
  std::string raw;
  TextMode mode;
  std::string expected;
};

class TextMode_ : public testing::TestWithParam<DecodeCase> {};

TEST_P(TextMode_, DecodesTheSameWhateverTheReadSizes) {
  const DecodeCase& c = GetParam();
  for (std::size_t max_read : {1, 2, 3, 7, 1000}) {
    EXPECT_EQ(decode(c.raw, c.mode, max_read).text, c.expected) << "max_read " << max_read;
  }
}

const std::string Z("\x1A", 1);
const std::string NUL("\0", 1);

INSTANTIATE_TEST_SUITE_P(
    Texts, TextMode_,
    testing::Values(DecodeCase{"a\r\nb\r\n", TEXT_FILE, "a\nb\n"}, DecodeCase{"a\rb", TEXT_FILE, "a\rb"},
                    DecodeCase{"a\r", TEXT_FILE, "a\r"}, DecodeCase{"\r", TEXT_CONSOLE, "\r"},
                    DecodeCase{"\r\r\n\r", TEXT_FILE, "\r\n\r"}, DecodeCase{"\r\n\r\n", TEXT_CONSOLE, "\n\n"},
                    DecodeCase{"\n\r", TEXT_FILE, "\n\r"},
                    // 0x1A ends a file's text, and a CR just before it is a plain byte.
                    DecodeCase{"ab" + Z + "cd\r\n", TEXT_FILE, "ab"}, DecodeCase{"a\r" + Z + "\n", TEXT_FILE, "a\r"},
                    DecodeCase{Z, TEXT_FILE, ""}, DecodeCase{"ab" + Z + "cd", TEXT_CONSOLE, "ab" + Z + "cd"},
                    DecodeCase{"\xFF" + NUL + "\xFF\r\n", TEXT_FILE, "\xFF" + NUL + "\xFF\n"},
                    DecodeCase{"", TEXT_FILE, ""}));

// At a terminal each end of input (Ctrl+D) is reported by one read, and the
// terminal is read again after it. Each chunk list is what a terminal hands
// over, an empty chunk being a Ctrl+D; `texts` are the texts read one after
// the other, each to its end.
struct TypedCase {
  std::vector<std::string> chunks;
  std::vector<std::string> texts;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << testing::PrintToString(c.chunks); }

class TypedTexts : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedTexts, EveryEndOfInputEndsOneText) {
  const TypedCase& c = GetParam();
  ScriptedInput in(c.chunks);
  TextReader reader(in, TEXT_CONSOLE, 64);
  for (const std::string& expected : c.texts) {
    std::string text;
    for (int byte = reader.read_byte(); byte != END_OF_TEXT; byte = reader.read_byte()) {
      text += static_cast<char>(byte);
    }
    EXPECT_EQ(text, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TypedTexts,
    testing::Values(
        // A CR typed last, then Ctrl+D: the end that follows is the text's end,
        // and the CR an ordinary byte.
        TypedCase{{"ab\r", "", "9\n", ""}, {"ab\r", "9\n"}}, TypedCase{{"\r", "", "x", ""}, {"\r", "x"}},
        TypedCase{{"a\r", "", "", "b", ""}, {"a\r", "", "b"}},
        // A CR LF pair split between two reads is still one line end.
        TypedCase{{"a\r", "\nb", ""}, {"a\nb"}}, TypedCase{{"a\r", "\r", "\n", ""}, {"a\r\n"}}));

TEST(TextReader, NothingAfter0x1AIsRead) {
  ScriptedInput in({"ab" + Z + "cd", "more"});
  TextReader reader(in, TEXT_FILE, 64);
  EXPECT_EQ(reader.read_byte(), 'a');
  EXPECT_EQ(reader.read_byte(), 'b');
  EXPECT_EQ(reader.read_byte(), END_OF_TEXT);
  EXPECT_EQ(reader.read_byte(), END_OF_TEXT);
}

TEST(TextReader, AReadErrorEndsTheTextAsAFailure) {
  ScriptedInput in({std::string(500, 'x')}, 50);
  in.fail_after = 120;
  TextReader reader(in, TEXT_FILE, 64);
  std::size_t total = 0;
  const unsigned char* data;
  std::size_t size;
  while (reader.next_block(&data, &size)) total += size;
  EXPECT_EQ(total, 120u);
  EXPECT_TRUE(reader.failed());
  EXPECT_FALSE(decode("abc", TEXT_FILE, 2).failed);
}

TEST(TextReader, PeekLeavesTheByteAndTheEnd) {
  ScriptedInput in({"q", "", "r"});  // the empty chunk: an end of input on a terminal
  TextReader reader(in, TEXT_CONSOLE, 64);
  EXPECT_EQ(reader.peek_byte(), 'q');
  EXPECT_EQ(reader.read_byte(), 'q');
  EXPECT_EQ(reader.peek_byte(), END_OF_TEXT);
  EXPECT_EQ(reader.peek_byte(), END_OF_TEXT);
  EXPECT_EQ(reader.read_byte(), END_OF_TEXT);
  // Past that end, a terminal is read again.
  EXPECT_EQ(reader.read_byte(), 'r');
}

// The text mode against the byte-at-a-time reading of the rules, on texts
// with CR, CR LF and 0x1A at the edges of the blocks: a file as its text
// source hands it out, and the console.

TEST(TextReader, FileDecodingMatchesByteByByte) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    auto source = file_source(raw, reading);
    std::string text;
    const unsigned char* data;
    std::size_t size;
    while (source->next_block(&data, &size)) text.append(reinterpret_cast<const char*>(data), size);
    EXPECT_EQ(text, reference::text_as_read(raw, true));
  });
}

TEST(TextReader, ConsoleDecodingReadsPast0x1A) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    EXPECT_EQ(decode(raw, TEXT_CONSOLE, reading.max_read, reading.block_size).text,
              reference::text_as_read(raw, false));
  });
}

// The awkward texts as the units of a UTF-16 file of either byte order (lone
// surrogates, pairs and an odd last byte among them, cut by every read and
// block): decoded as the reference decodes them one unit at a time, then
// read as a file; and for the character report, every byte as it is.
TEST(TextReader, Utf16FilesDecodeAndCountAsTheReferenceSays) {
  for_each_case(true, [](const std::string& text, const Reading& reading) {
    for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) {
      const std::string raw = mark + text;
      auto read_all = [](TextSource& source) {
        std::string all;
        const unsigned char* data;
        std::size_t size;
        while (source.next_block(&data, &size)) all.append(reinterpret_cast<const char*>(data), size);
        return all;
      };
      auto decoded = file_source(raw, reading);
      decoded->skip_byte_order_mark();
      EXPECT_EQ(read_all(*decoded), reference::without_mark(reference::file_text(raw))) << "decoded";
      auto as_bytes = file_source(raw, reading);
      as_bytes->keep_utf16_as_bytes();
      EXPECT_EQ(read_all(*as_bytes), raw) << "as bytes";
    }
  });
}

}  // namespace
