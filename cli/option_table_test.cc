#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "cli/texts.h"

namespace {

// --help lists every row of the table as it is read: "-w, --words" for one
// with a short name, "--sort=ORDER" for one that takes a value.
TEST(OptionTable, HelpListsEveryOptionAsItIsRead) {
  const std::string_view help = CLI_USAGE;
  for (const OptionRow& row : option_table()) {
    std::string listed = std::string("--") + row.long_name + (row.takes_value ? "=" : " ");
    if (row.short_name != 0) listed = std::string("-") + row.short_name + ", " + listed;
    EXPECT_NE(help.find("  " + listed), std::string_view::npos) << listed;
  }
}

TEST(OptionTable, NoTwoRowsShareAName) {
  std::set<std::string> long_names;
  std::set<char> short_names;
  for (const OptionRow& row : option_table()) {
    EXPECT_TRUE(long_names.insert(row.long_name).second) << row.long_name;
    if (row.short_name != 0) {
      EXPECT_TRUE(short_names.insert(row.short_name).second) << row.short_name;
    }
    EXPECT_EQ(row.set == nullptr, row.answer != ACTION_RUN) << row.long_name;
  }
}

}  // namespace
