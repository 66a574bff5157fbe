/*
 * Checks the exact bytes that reach an in-memory stream: formatting, line-end conversion, order
 * across buffer refills and the lasting effect of a failure. Each test flushes before comparing,
 * since short output stays in the buffer until then.
 */
#include "io/writer.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"

namespace {

TEST(BufferedWriter, FormatsLikePrintf) {
  StringOutput out;
  BufferedWriter writer(out, LINE_ENDS_AS_IS);
  writer.write_format("No.%d\t   %s   %d\n", {std::int64_t{7}, "word", std::int64_t{-12}});
  // The zero byte must not cut the text short, and the numbers lie beyond 32 bits.
  writer.write_format("%c|%d|%d", {FormatArg::byte(0), std::uint64_t{5'000'000'000}, std::int64_t{INT64_MIN}});
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(out.text, std::string("No.7\t   word   -12\n") + '\0' + "|5000000000|-9223372036854775808");
}

TEST(BufferedWriter, InTextModeEveryLineEndGoesOutAsCrLf) {
  StringOutput out;
  BufferedWriter writer(out, LINE_ENDS_CRLF);
  // A CR already before the LF is kept, so "b\r\n" goes out as "b\r\r\n".
  writer.write("a\n\nb\r\n");
  writer.write_format("%c", {FormatArg::byte('\n')});
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(out.text, "a\r\n\r\nb\r\r\n\r\n");
}

TEST(BufferedWriter, KeepsLargeOutputWholeAndInOrder) {
  StringOutput out;
  BufferedWriter writer(out, LINE_ENDS_CRLF);
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    writer.write_format("%d\n", {std::int64_t{i}});
    expected += std::to_string(i) + "\r\n";
  }
  // The numbered lines come to 688,890 bytes, over ten buffers; this piece exceeds a whole one and
  // bypasses it.
  std::string big(200000, 'x');
  writer.write(big);
  expected += big;
  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(out.text, expected);
}

TEST(BufferedWriter, AFailedWriteIsRemembered) {
  StringOutput out;
  out.full = true;
  BufferedWriter writer(out, LINE_ENDS_AS_IS);
  writer.write("x");
  EXPECT_FALSE(writer.flush());
  // The stream works again, yet "y" must not appear after the lost "x".
  out.full = false;
  writer.write("y");
  EXPECT_FALSE(writer.flush());
  EXPECT_TRUE(writer.failed());
  EXPECT_EQ(out.text, "");
}

}  // namespace
