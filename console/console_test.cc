/*
 * Drives a Console with scripted input chunks and a string as its output, so that pending input,
 * ends of input and flushing can be checked without a real terminal. Most tests build a Pending,
 * consume part of its input, then see which byte or reply comes next. The terminal flag decides
 * whether an end of input closes the console for good.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/menus.h"
#include "fake_host.h"

namespace {

// The pending input of a console after it has read "3" from a line.
struct Pending {
  ScriptedInput in;
  StringOutput out;
  // Declared after the two streams, since its constructor takes references to them and members are
  // initialised in declaration order.
  Console console;
  explicit Pending(std::vector<std::string> chunks, bool terminal = false)
      : in(std::move(chunks), 3), console(in, terminal, out) {}
};

TEST(DiscardPendingInput, DropsTheRestOfTheLineThroughItsEnd) {
  Pending p({"3abc def\nnext\n"});
  std::int64_t n;
  ASSERT_EQ(read_menu_number(p.console, &n), MENU_NUMBER);
  p.console.discard_pending_input();
  EXPECT_EQ(p.console.read_byte(), 'n');
}

TEST(DiscardPendingInput, DoesNothingAfterALineWasConsumedToItsEnd) {
  // Were it to drop a line here, "keep" would be lost.
  Pending p({"x\n", "keep\n"});
  EXPECT_EQ(p.console.read_byte(), 'x');
  EXPECT_EQ(p.console.read_byte(), '\n');
  // The last byte consumed was a line end, so this returns without reading.
  p.console.discard_pending_input();
  EXPECT_EQ(p.console.read_byte(), 'k');
  // Nor at the very start.
  Pending q({"first\n"});
  q.console.discard_pending_input();
  EXPECT_EQ(q.console.read_byte(), 'f');
}

TEST(DiscardPendingInput, StopsAtTheEndOfInput) {
  Pending p({"3 no line end"});
  std::int64_t n;
  ASSERT_EQ(read_menu_number(p.console, &n), MENU_NUMBER);
  p.console.discard_pending_input();
  EXPECT_EQ(p.console.read_byte(), END_OF_TEXT);
  EXPECT_TRUE(p.console.closed());
}

TEST(ConsoleEnd, ATerminalIsReadAgainAfterItsEndOfInputKey) {
  // The empty chunk plays the end-of-input key: a read returning no bytes ends the text after
  // "ab\n" and leaves "5\n" for the menu.
  Pending p({"ab\n", "", "5\n"}, /*terminal=*/true);
  const unsigned char* data;
  std::size_t size;
  std::string text;
  while (p.console.next_block(&data, &size)) text.append(reinterpret_cast<const char*>(data), size);
  EXPECT_EQ(text, "ab\n");
  EXPECT_FALSE(p.console.closed());
  std::int64_t n = 0;
  EXPECT_EQ(read_menu_number(p.console, &n), MENU_NUMBER);
  EXPECT_EQ(n, 5);
}

TEST(ConsoleEnd, APipeThatEndedStaysEnded) {
  Pending p({"ab"});
  const unsigned char* data;
  std::size_t size;
  while (p.console.next_block(&data, &size)) {
  }
  EXPECT_TRUE(p.console.closed());
  std::int64_t n;
  EXPECT_EQ(read_menu_number(p.console, &n), MENU_INPUT_ENDED);
}

TEST(ConsoleOutput, IsShownBeforeTheProgramWaitsForInput) {
  // The input stream looks at what was written when it is asked for bytes.
  struct Watching : InputStream {
    StringOutput* out = nullptr;
    std::string seen;
    long read(unsigned char* buffer, std::size_t) override {
      // Copies the output at the moment of the read, so the prompt is in it only if it was flushed
      // first.
      seen = out->text;
      buffer[0] = '1';
      return 1;
    }
  } in;
  StringOutput out;
  in.out = &out;
  Console console(in, false, out);
  console.print("Vyvedete ime: ");
  console.read_byte();
  EXPECT_EQ(in.seen, "Vyvedete ime: ");
}

TEST(ConsoleOutput, AFailedWriteClosesTheConsole) {
  ScriptedInput in({"1\n1\n1\n"});
  StringOutput out;
  out.full = true;
  Console console(in, false, out);
  console.print("x");
  // Forces the write, whose failure alone closes the console, as input is still unread.
  console.flush();
  EXPECT_TRUE(console.output_failed());
  EXPECT_TRUE(console.closed());
}

}  // namespace
