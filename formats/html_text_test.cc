/*
 * Pins down the escaping of text and the writing of numbers by comparing exact strings. One table
 * drives html_text through markup, control characters, malformed UTF-8 and Windows-1251; the
 * number checks set default marks against Bulgarian ones.
 */
#include "formats/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  std::string bytes;
  bool utf8;
  std::string shown;
};

TEST(HtmlText, EveryByteOfTheInputIsShownAndNoneIsMarkup) {
  // The NUL case gives its length, 8, since a string built from the literal alone would end at the
  // NUL. Literals are split after some hex escapes because the escape would swallow a following
  // letter such as b or c.
  const TextCase cases[] = {
      {"<script>alert(1)</script>", true, "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror='a'>&", true, "&quot;&gt;&lt;img src=x onerror=&#39;a&#39;&gt;&amp;"},
      {"a\033b\x7f" "c\x01", true, "a\u241Bb\u2421c\u2401"},
      {"tab\tline\nend\r", true, "tab line end "},
      {"bad\xff" "byte \xd0", true, "bad\uFFFDbyte \uFFFD"},
      {"\xc2\x85" "c1 \xef\xbf\xbe", true, "\uFFFDc1 \uFFFD"},
      {"\xe4\xf3\xec\xe0 <", false, "\u0434\u0443\u043C\u0430 &lt;"},
      {"\xd0\xb4\xd1\x83\xd0\xbc\xd0\xb0", true, "\u0434\u0443\u043C\u0430"},
      {std::string("nul\0byte", 8), true, "nul\u2400byte"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(html_text(c.bytes, c.utf8), c.shown) << c.bytes;
}

TEST(HtmlText, NumbersTakeTheLocalesMarks) {
  const NumberMarks plain;
  // In order: the decimal mark, the group mark (a no-break space) and the group size.
  const NumberMarks bulgarian{",", "\u00A0", 3};
  EXPECT_EQ(grouped(plain, 1234567), "1234567");
  EXPECT_EQ(grouped(bulgarian, 1234567), "1\u00A0234\u00A0567");
  EXPECT_EQ(grouped(bulgarian, 999), "999");
  EXPECT_EQ(grouped(bulgarian, 0), "0");
  EXPECT_EQ(decimal(plain, 0.65, 4), "0.6500");
  EXPECT_EQ(decimal(bulgarian, 12345.678, 2), "12\u00A0345,68");
  EXPECT_EQ(decimal(bulgarian, -0.954, 3), "-0,954");
  EXPECT_EQ(coordinate(12.04), "12");
  EXPECT_EQ(coordinate(-0.01), "0");
  EXPECT_EQ(coordinate(3.25), "3.3");
}

}  // namespace
