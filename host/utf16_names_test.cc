// Names between the UTF-16 of Windows and the program's UTF-8: the same name
// back again, a lone surrogate too, and no UTF-16 from bytes that are no UTF-8.
#include "host/utf16_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Name {
  std::u16string utf16;
  std::string utf8;
};

// Hex of a byte string, for a readable failure.
std::string hex(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    text += "0123456789abcdef"[c >> 4];
    text += "0123456789abcdef"[c & 15];
    text += ' ';
  }
  return text;
}

TEST(Utf16Names, GoToUtf8AndBackUnchanged) {
  const Name names[] = {
      {u"", ""},
      {u"book.txt", "book.txt"},
      {u"d:\\sub\\\u043a\u043d\u0438\u0433\u0430.txt", "d:\\sub\\\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.txt"},
      {u"\u00e9\u0800\uffff", "\xC3\xA9\xE0\xA0\x80\xEF\xBF\xBF"},
      // A pair of surrogates is one character beyond the first 65536.
      {u"\U0001F600 \U0010FFFF", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      // A lone surrogate, as a Windows name may hold it: its three bytes.
      {std::u16string(1, u'\xD800'), "\xED\xA0\x80"},
      {u"a" + std::u16string(1, u'\xDFFF') + u"b", "a\xED\xBF\xBF" "b"},
      // A low surrogate before a high one pairs with neither.
      {std::u16string{u'\xDC00', u'\xD800'}, "\xED\xB0\x80\xED\xA0\x80"},
      {std::u16string{u'x', u'\xD83D'}, "x\xED\xA0\xBD"},
  };
  for (const Name& name : names) {
    EXPECT_EQ(hex(utf8_of_utf16(name.utf16)), hex(name.utf8));
    std::u16string back;
    EXPECT_TRUE(utf16_of_utf8(name.utf8, back)) << hex(name.utf8);
    EXPECT_TRUE(back == name.utf16) << hex(name.utf8);
  }
}

TEST(Utf16Names, BytesThatAreNoUtf8GiveNoName) {
  const std::string bytes[] = {
      "\x80",                 // a continuation byte without its lead
      "\xEA\xED\xE8\xE3\xE0",  // Windows-1251
      "\xD0",                 // cut short at the end
      "\xE0\xA0",
      "\xD0x",                // cut short before an ASCII byte
      "\xC0\x80",             // longer than it need be
      "\xE0\x80\x80",
      "\xF0\x80\x80\x80",
      "\xF4\x90\x80\x80",     // beyond U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\xFF",
  };
  for (const std::string& name : bytes) {
    std::u16string utf16 = u"left over";
    EXPECT_FALSE(utf16_of_utf8("ok " + name, utf16)) << hex(name);
    EXPECT_TRUE(utf16.empty()) << hex(name);
  }
}

}  // namespace
