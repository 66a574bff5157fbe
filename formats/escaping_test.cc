#include "formats/escaping.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
  std::string bytes;
  std::string escaped;  // c_escaped
  std::string quoted;   // quoted_for_message
};

TEST(Escaping, ControlBytesAndBackslashesAreWrittenSoThatTheyReadBack) {
  const EscapeCase cases[] = {
      {"plain", "plain", "plain"},
      {"word\r", "word\\r", "'word\\r'"},
      {"a\tb\nc", "a\\tb\\nc", "'a\\tb\\nc'"},
      {"a\033b", "a\\x1bb", "'a\\033b'"},
      {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f", "'\\000\\001\\037\\177'"},
      // A backslash or a quote alone needs no quoting in a message.
      {"c:\\dir\\it's", "c:\\\\dir\\\\it's", "c:\\dir\\it's"},
      {"it's\x1b", "it's\\x1b", "'it\\'s\\033'"},
      {"\\\r", "\\\\\\r", "'\\\\\\r'"},
      // Bytes from 0x80 up are the text's own letters.
      {"\xd0\xb0\xe9\x80\xff", "\xd0\xb0\xe9\x80\xff", "\xd0\xb0\xe9\x80\xff"},
      {"", "", ""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(c_escaped(c.bytes), c.escaped) << c.escaped;
    EXPECT_EQ(quoted_for_message(c.bytes), c.quoted) << c.escaped;
  }
}

}  // namespace
