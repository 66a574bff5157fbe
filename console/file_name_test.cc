/*
 * Feeds scripted lines to read_file_name on an in-memory console and checks both the verdict and
 * the string left in the buffer. A table run through one parameterized test covers the shape of
 * names; the test itself adds the line end to each row. Separate tests cover what a row cannot
 * express: input that stops without a line end, names at the limit of the buffer, and several
 * reads from one console. Every read_name call builds a new console, so no pending byte passes
 * from one case to the next.
 */
#include "console/file_name.h"
#include "console/menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "fake_host.h"

namespace {

struct NameRead {
  NameStatus status;
  std::string stored;  // the buffer's string, when the name is valid
};

// Feeds `input` as the console's whole input and reads one name from it.
NameRead read_name(const std::string& input) {
  ScriptedInput in({input});
  StringOutput out;
  Console console(in, false, out);
  char name[NAME_BUFFER_SIZE];
  // With no zero byte in the buffer beforehand, a name stored without its terminator cannot pass
  // for a correct one by luck.
  std::memset(name, 'X', sizeof name);
  NameStatus status = read_file_name(console, name);
  // Only NAME_VALID promises a terminator, so for any other status the buffer is not read as a
  // string.
  return {status, status == NAME_VALID ? std::string(name) : std::string()};
}

struct NameCase {
  std::string line;  // typed before the line end
  NameStatus expected;
};

class FileNameLines : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameLines, AreJudgedByTheAutomaton) {
  const NameCase& c = GetParam();
  NameRead result = read_name(c.line + "\n");
  EXPECT_EQ(result.status, c.expected) << "line: \"" << c.line << "\"";
  if (c.expected == NAME_VALID) {
    // A valid name is kept exactly as typed, drive and letter case included: K:\A must not come
    // back as k:\a.
    EXPECT_EQ(result.stored, c.line);
  }
}

// The two sides of the length limit: 15 characters pass as the last component and 16 do not, but
// 16 followed by a backslash are a directory and pass.
const std::string S15(15, 's');
const std::string S16(16, 's');

// Many rows differ from an accepted one in a single point. a:b is a drive and a name, while ab:c
// has two letters before the colon; k: is the last drive, so l: fails; a.tx_ has a letter in its
// extension and a.___ has none. The extension is not counted in the 15: S15 with .abcd passes.
INSTANTIATE_TEST_SUITE_P(
    Examples, FileNameLines,
    testing::Values(
        NameCase{"", NAME_EMPTY}, NameCase{"   \t", NAME_EMPTY}, NameCase{"a.txt", NAME_VALID},
        NameCase{"c:\\dir\\file.c", NAME_VALID}, NameCase{"..\\x", NAME_VALID}, NameCase{"\\a", NAME_VALID},
        NameCase{".\\a.b", NAME_VALID}, NameCase{"c:file", NAME_VALID}, NameCase{"__a", NAME_VALID},
        NameCase{"file.html", NAME_VALID}, NameCase{"_", NAME_INVALID}, NameCase{"name.", NAME_INVALID},
        NameCase{"c:", NAME_INVALID}, NameCase{"x:y", NAME_INVALID}, NameCase{"a\\", NAME_INVALID},
        NameCase{"a.b.c", NAME_INVALID}, NameCase{"a b", NAME_INVALID}, NameCase{"a/b", NAME_INVALID},
        NameCase{"file.abcde", NAME_INVALID}, NameCase{" a", NAME_INVALID}, NameCase{"a", NAME_VALID},
        NameCase{"a:", NAME_INVALID}, NameCase{"a:b", NAME_VALID}, NameCase{"ab:c", NAME_INVALID},
        NameCase{"_.txt", NAME_INVALID}, NameCase{"a\\__\\b", NAME_INVALID}, NameCase{"a.tx_", NAME_VALID},
        NameCase{"a.___", NAME_INVALID}, NameCase{"k:\\a", NAME_VALID}, NameCase{"K:\\A", NAME_VALID},
        NameCase{"l:\\a", NAME_INVALID}, NameCase{".", NAME_INVALID}, NameCase{"..", NAME_INVALID},
        NameCase{"...", NAME_INVALID}, NameCase{".txt", NAME_INVALID}, NameCase{"dir\\.\\f", NAME_VALID},
        NameCase{"a\\..\\b", NAME_VALID}, NameCase{"_a.txt", NAME_VALID}, NameCase{"a\\\\b", NAME_INVALID},
        NameCase{"c:\\", NAME_INVALID}, NameCase{"a-b", NAME_INVALID}, NameCase{"caf\xE9", NAME_INVALID},
        NameCase{"a.b ", NAME_INVALID}, NameCase{"\t", NAME_EMPTY}, NameCase{"  x", NAME_INVALID},
        // Lengths: 15 characters for the last component, of any kind; directories are free.
        NameCase{S15, NAME_VALID}, NameCase{S16, NAME_INVALID}, NameCase{S16 + "\\a", NAME_VALID},
        NameCase{S15 + ".abcd", NAME_VALID}, NameCase{S16 + ".c", NAME_INVALID},
        NameCase{std::string(15, '_') + "a", NAME_INVALID}, NameCase{std::string(14, '_') + "a", NAME_VALID},
        NameCase{std::string(20, '_') + "a\\b", NAME_VALID}, NameCase{std::string(20, '_') + "\\b", NAME_INVALID},
        NameCase{"c:" + S16 + "\\" + S15, NAME_VALID}));

// Even a well-formed name such as a.txt is not accepted until its line end arrives, and no input
// at all differs from an empty line.
TEST(FileNameEnd, TheEndOfInputBeforeALineEndEndsTheName) {
  EXPECT_EQ(read_name("").status, NAME_INPUT_ENDED);
  EXPECT_EQ(read_name("a.txt").status, NAME_INPUT_ENDED);
  // A byte that already broke the rules decides before the end comes.
  EXPECT_EQ(read_name("a b").status, NAME_INVALID);
}

TEST(FileNameBuffer, NeverOverflowsAndRejectsNamesThatDoNotFit) {
  std::string directories;
  while (directories.size() < 200) directories += "dir\\";
  // 99 characters fit with their terminator; 100 do not.
  std::string fits = directories.substr(0, 92) + "abc.txt";
  ASSERT_EQ(fits.size(), 99u);
  NameRead fitting = read_name(fits + "\n");
  EXPECT_EQ(fitting.status, NAME_VALID);
  EXPECT_EQ(fitting.stored, fits);
  // The last component is well within its own limit here, so only the total of 92 + 8 = 100
  // characters can cause the refusal.
  EXPECT_EQ(read_name(directories.substr(0, 92) + "abcd.txt\n").status, NAME_INVALID);
  EXPECT_EQ(read_name(directories + "a.txt\n").status, NAME_INVALID);
  // A blank line is empty whatever its length.
  EXPECT_EQ(read_name(std::string(5000, ' ') + "\n").status, NAME_EMPTY);
}

TEST(FileNameRead, DropsTheLineEndLeftByAMenuReplyAndLeavesTheRestOfABadLine) {
  ScriptedInput in({"2\nname.txt\nbad name\nnext.txt\n"});
  StringOutput out;
  Console console(in, false, out);
  std::int64_t reply = 0;
  // The number stops after its digit, so the line end behind the 2 is still pending and must not
  // be taken for an empty name.
  ASSERT_EQ(read_menu_number(console, &reply), MENU_NUMBER);
  char name[NAME_BUFFER_SIZE];
  EXPECT_EQ(read_file_name(console, name), NAME_VALID);
  EXPECT_STREQ(name, "name.txt");
  EXPECT_EQ(read_file_name(console, name), NAME_INVALID);
  // The caller drops the rest of the bad line; the next line is read whole.
  console.discard_pending_input();
  // read_file_name drops pending input itself as well; that second drop, made at the start of a
  // line, must not swallow next.txt.
  EXPECT_EQ(read_file_name(console, name), NAME_VALID);
  EXPECT_STREQ(name, "next.txt");
}

TEST(FileNameRead, ReadsACrLfLineEndAsOne) {
  EXPECT_EQ(read_name("a.txt\r\n").status, NAME_VALID);
  EXPECT_EQ(read_name("a.txt\r\n").stored, "a.txt");
  // A carriage return without a line feed right after it stays an ordinary byte, which no name may
  // contain.
  EXPECT_EQ(read_name("a.txt\rb\n").status, NAME_INVALID);
}

}  // namespace
