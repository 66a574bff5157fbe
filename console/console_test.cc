#include "console/console.h"

#include <gtest/gtest.h>

#include "fake_host.h"

TEST(Console, Smoke) {
  FakeHost host({"1\n"});
  Console console(host.console_input(), false, host.console_output());
  std::int64_t n = 0;
  EXPECT_EQ(read_menu_number(console, &n), MENU_NUMBER);
  EXPECT_EQ(n, 1);
}
