// The temporary file's name: the target's, the program's and the process
// number, within the longest name the file system takes.
#include "host/temporary_name.h"

#include <gtest/gtest.h>

namespace {

TEST(TemporaryName, NamesTheTargetTheProgramAndTheProcess) {
  EXPECT_EQ(temporary_name("book.dic", 4711, 0, 255), "book.dic.textan-4711.tmp");
  EXPECT_EQ(temporary_name("book.dic", 4711, 3, 255), "book.dic.textan-4711-3.tmp");
}

// Only the part from the target's name is shortened, and not inside a
// character: "ж" is two bytes in UTF-8.
TEST(TemporaryName, ALongTargetNameIsShortened) {
  const struct {
    std::string target;
    std::size_t max_length;
    std::string expected;
  } cases[] = {
      {std::string(250, 'n'), 255, std::string(239, 'n') + ".textan-4711.tmp"},
      {std::string(239, 'n'), 255, std::string(239, 'n') + ".textan-4711.tmp"},
      {"ab\xD0\xB6", 19, "ab.textan-4711.tmp"},
      {"ab\xD0\xB6", 20, "ab\xD0\xB6.textan-4711.tmp"},
      {"book.dic", 10, ".textan-4711.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string name = temporary_name(c.target, 4711, 0, c.max_length);
    EXPECT_EQ(name, c.expected);
    if (c.max_length >= 16) {
      EXPECT_LE(name.size(), c.max_length);
    }
  }
}

}  // namespace
