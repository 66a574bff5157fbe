// The word dictionary built, sorted and saved by the real program in piped
// sessions; the saved files compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "pipe_test.h"
#include "texts.h"

using namespace text;
using namespace std::string_literals;

namespace {

class PipeDictionary : public PipeTest {};

const std::string SAVE_AND_SAY_SO = ENTER_SAVE_NAME + SAVE_OPENED + SAVED;

// A file's dictionary built once, then sorted every way and saved after each
// sort: capitals folded (Latin and Windows-1251), the first occurrence keeping
// its place, equal counts keeping the order of the sort before.
TEST_F(PipeDictionary, BuiltSortedAndSavedInOneSession) {
  work.write("book.txt",
             "The cat saw THE dog.\r\nA dog and a cat!\r\n"
             "\xc4\xe0 \xe4\xe0 \xa8\xb8 \xdfx\xff\x1a ignored words after the end");
  const std::string input =
      "1\n2\nbook.txt\n"
      "3\n"
      "5\n"
      "5\n"
      "6\nunsorted.txt\n"
      "7\n2\n6\nalpha_down.txt\n"
      "7\n1\n6\nalpha_up.txt\n"
      "8\n1\n6\ncount_up.txt\n"
      "8\n2\n"
      "7\n3\n"
      "8\n0\n4\nx\n3\n"
      "6\nnodir\\d.txt\n\n a\ncount_down.txt\n"
      "9\n";
  EXPECT_EQ(run(input), FILE_CHOSEN +
                            MAIN_MENU + "Dumite sa 14\n" +
                            MAIN_MENU + BUILT +
                            MAIN_MENU + ALREADY_BUILT +
                            MAIN_MENU + SAVE_AND_SAY_SO +
                            MAIN_MENU + ALPHA_MENU + SORTED_ALPHA_DESCENDING + MAIN_MENU + SAVE_AND_SAY_SO +
                            MAIN_MENU + ALPHA_MENU + SORTED_ALPHA_ASCENDING + MAIN_MENU + SAVE_AND_SAY_SO +
                            MAIN_MENU + COUNT_MENU + SORTED_COUNT_ASCENDING + MAIN_MENU + SAVE_AND_SAY_SO +
                            MAIN_MENU + COUNT_MENU + SORTED_COUNT_DESCENDING +
                            MAIN_MENU + ALPHA_MENU + BACK_TO_MAIN_MENU +
                            MAIN_MENU + COUNT_MENU + COUNT_MENU + COUNT_MENU + COUNT_MENU + BACK_TO_MAIN_MENU +
                            MAIN_MENU + ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME + EMPTY_NAME +
                            ENTER_SAVE_NAME + INVALID_NAME + SAVE_AND_SAY_SO +
                            MAIN_MENU + FAREWELL);

  EXPECT_EQ(work.read("unsorted.txt"),
            "< book.txt >\r\n"
            "<nesortiran>\r\n"
            "No.1\t   the   2\r\n"
            "No.2\t   cat   2\r\n"
            "No.3\t   saw   1\r\n"
            "No.4\t   dog   2\r\n"
            "No.5\t   a   2\r\n"
            "No.6\t   and   1\r\n"
            "No.7\t   \xe4\xe0   2\r\n"
            "No.8\t   \xa8\xb8   1\r\n"
            "No.9\t   \xffx\xff   1\r\n");
  EXPECT_EQ(work.read("alpha_down.txt"),
            "< book.txt >\r\n"
            "<sortiran po nizhodqsht azbuchen red>\r\n"
            "No.1\t   \xffx\xff   1\r\n"
            "No.2\t   \xe4\xe0   2\r\n"
            "No.3\t   \xa8\xb8   1\r\n"
            "No.4\t   the   2\r\n"
            "No.5\t   saw   1\r\n"
            "No.6\t   dog   2\r\n"
            "No.7\t   cat   2\r\n"
            "No.8\t   and   1\r\n"
            "No.9\t   a   2\r\n");
  EXPECT_EQ(work.read("alpha_up.txt"),
            "< book.txt >\r\n"
            "<sortiran po vyzhodqsht azbuchen red>\r\n"
            "No.1\t   a   2\r\n"
            "No.2\t   and   1\r\n"
            "No.3\t   cat   2\r\n"
            "No.4\t   dog   2\r\n"
            "No.5\t   saw   1\r\n"
            "No.6\t   the   2\r\n"
            "No.7\t   \xa8\xb8   1\r\n"
            "No.8\t   \xe4\xe0   2\r\n"
            "No.9\t   \xffx\xff   1\r\n");
  EXPECT_EQ(work.read("count_up.txt"),
            "< book.txt >\r\n"
            "<sortiran po broi na sreshtane na dumata vyv vyzhodqsht>\r\n"
            "No.1\t   and   1\r\n"
            "No.2\t   saw   1\r\n"
            "No.3\t   \xa8\xb8   1\r\n"
            "No.4\t   \xffx\xff   1\r\n"
            "No.5\t   a   2\r\n"
            "No.6\t   cat   2\r\n"
            "No.7\t   dog   2\r\n"
            "No.8\t   the   2\r\n"
            "No.9\t   \xe4\xe0   2\r\n");
  // Reply 3 in either submenu changed neither the order nor the header.
  EXPECT_EQ(work.read("count_down.txt"),
            "< book.txt >\r\n"
            "<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\n"
            "No.1\t   a   2\r\n"
            "No.2\t   cat   2\r\n"
            "No.3\t   dog   2\r\n"
            "No.4\t   the   2\r\n"
            "No.5\t   \xe4\xe0   2\r\n"
            "No.6\t   and   1\r\n"
            "No.7\t   saw   1\r\n"
            "No.8\t   \xa8\xb8   1\r\n"
            "No.9\t   \xffx\xff   1\r\n");
}

TEST_F(PipeDictionary, FilesOfSmallTexts) {
  struct Case {
    std::string text;
    std::string sorting;  // replies between building and saving
    std::string shown;    // what those replies show, each after a main menu
    std::string file;
  };
  const Case cases[] = {
      {"The cat saw THE dog", "", "",
       "< t.txt >\r\n"
       "<nesortiran>\r\n"
       "No.1\t   the   2\r\n"
       "No.2\t   cat   1\r\n"
       "No.3\t   saw   1\r\n"
       "No.4\t   dog   1\r\n"},
      {"", "", "",
       "< t.txt >\r\n"
       "<nesortiran>\r\n"
       "V rechnika ne sa zapisani dumi\r\n"},
      // An empty dictionary sorts and says so.
      {" .,;\r\n!\n", "7\n1\n8\n2\n",
       MAIN_MENU + ALPHA_MENU + SORTED_ALPHA_ASCENDING + MAIN_MENU + COUNT_MENU + SORTED_COUNT_DESCENDING,
       "< t.txt >\r\n"
       "<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\n"
       "V rechnika ne sa zapisani dumi\r\n"},
      // A word holds up to its first zero byte; a word of only a zero byte is
      // the empty word.
      {"ab\0cd ab \0 x\0"s, "", "",
       "< t.txt >\r\n"
       "<nesortiran>\r\n"
       "No.1\t   ab   2\r\n"
       "No.2\t      1\r\n"
       "No.3\t   x   1\r\n"},
      // Bytes compare as unsigned: digits before letters, a prefix first,
      // 0x80 and above after every ASCII letter.
      {"b ab 9 \xe0 a Z B", "7\n1\n", MAIN_MENU + ALPHA_MENU + SORTED_ALPHA_ASCENDING,
       "< t.txt >\r\n"
       "<sortiran po vyzhodqsht azbuchen red>\r\n"
       "No.1\t   9   1\r\n"
       "No.2\t   a   1\r\n"
       "No.3\t   ab   1\r\n"
       "No.4\t   b   2\r\n"
       "No.5\t   z   1\r\n"
       "No.6\t   \xe0   1\r\n"},
      // Every Windows-1251 capital from 0xC0 to 0xDF folds; 0xA8 and 0xBF do not.
      {"\xc0\xcf\xd0\xdf \xe0\xef\xf0\xff \xa8 \xbf \xb8", "", "",
       "< t.txt >\r\n"
       "<nesortiran>\r\n"
       "No.1\t   \xe0\xef\xf0\xff   2\r\n"
       "No.2\t   \xa8   1\r\n"
       "No.3\t   \xbf   1\r\n"
       "No.4\t   \xb8   1\r\n"},
      {std::string(250, 'x') + "\n" + std::string(250, 'X') + ".", "", "",
       "< t.txt >\r\n"
       "<nesortiran>\r\n"
       "No.1\t   " + std::string(250, 'x') + "   2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    work.write("t.txt", c.text);
    EXPECT_EQ(run("1\n2\nt.txt\n5\n" + c.sorting + "6\nd.txt\n9\n"),
              FILE_CHOSEN + MAIN_MENU + BUILT + c.shown + MAIN_MENU + SAVE_AND_SAY_SO + MAIN_MENU + FAREWELL);
    EXPECT_EQ(work.read("d.txt"), c.file);
  }
}

// Word 101 makes the dictionary grow past its first 100 entries.
TEST_F(PipeDictionary, MoreThanAHundredDistinctWords) {
  std::string text;
  std::string entries;
  for (int i = 0; i <= 100; ++i) {
    const std::string word = "w" + std::to_string(i);
    text.append(word).append(" ");
    entries.append("No.").append(std::to_string(i + 1)).append("\t   ").append(word);
    entries.append(i == 0 ? "   3\r\n" : "   1\r\n");
  }
  work.write("t.txt", text + "W0\nw0");
  EXPECT_EQ(run("1\n2\nt.txt\n5\n6\nd.txt\n9\n"),
            FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + SAVE_AND_SAY_SO + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("d.txt"), "< t.txt >\r\n<nesortiran>\r\n" + entries);
}

// Lines typed with CR LF ends: the CR belongs to the line end, not to a name.
TEST_F(PipeDictionary, CrLfLineEndsAtTheConsole) {
  work.write("t.txt", "one");
  EXPECT_EQ(run("1\r\n2\r\nt.txt\r\n5\r\n8\r\n2\r\n6\r\nd.txt\r\n9\r\n"),
            FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + COUNT_MENU + SORTED_COUNT_DESCENDING + MAIN_MENU +
                SAVE_AND_SAY_SO + MAIN_MENU + FAREWELL);
  EXPECT_EQ(work.read("d.txt"),
            "< t.txt >\r\n"
            "<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\n"
            "No.1\t   one   1\r\n");
}

TEST_F(PipeDictionary, SavingReplacesAnEarlierFile) {
  work.write("t.txt", "one");
  work.write("d.txt", "an earlier file that is longer than the dictionary\r\n");
  run("1\n2\nt.txt\n5\n6\nd.txt\n9\n");
  EXPECT_EQ(work.read("d.txt"), "< t.txt >\r\n<nesortiran>\r\nNo.1\t   one   1\r\n");
}

TEST_F(PipeDictionary, ChoosingTheInputAgainReleasesTheDictionary) {
  work.write("t.txt", "one");
  work.write("u.txt", "two");
  const std::string built = FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU;
  // A new file, or the keyboard: the dictionary is gone.
  EXPECT_EQ(run("1\n2\nt.txt\n5\n1\n2\nu.txt\n6\n7\n8\n9\n"),
            built + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU + NO_DICTIONARY + MAIN_MENU +
                NO_DICTIONARY + MAIN_MENU + NO_DICTIONARY + MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("1\n2\nt.txt\n5\n1\n1\n6\n9\n"),
            built + INPUT_MENU + MAIN_MENU + NO_DICTIONARY + MAIN_MENU + FAREWELL);
  // The same file again: built anew rather than "already built".
  EXPECT_EQ(run("1\n2\nt.txt\n5\n1\n2\nt.txt\n5\n9\n"),
            built + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU + BUILT + MAIN_MENU + FAREWELL);
}

TEST_F(PipeDictionary, EndOfInputAtTheSaveNamePromptWritesNothing) {
  work.write("t.txt", "one");
  EXPECT_EQ(run("1\n2\nt.txt\n5\n6\n"),
            FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME + NO_NAME + MAIN_MENU + FAREWELL);
  EXPECT_EQ(run("1\n2\nt.txt\n5\n6\nd.txt"),
            FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU + ENTER_SAVE_NAME + NO_NAME + MAIN_MENU + FAREWELL);
  EXPECT_FALSE(work.read("d.txt").has_value());
}

TEST_F(PipeDictionary, EndOfInputAtASortMenuEndsTheProgram) {
  work.write("t.txt", "one");
  const std::string built = FILE_CHOSEN + MAIN_MENU + BUILT + MAIN_MENU;
  EXPECT_EQ(run("1\n2\nt.txt\n5\n7\n"), built + ALPHA_MENU + FAREWELL);
  EXPECT_EQ(run("1\n2\nt.txt\n5\n8\n0\n"), built + COUNT_MENU + COUNT_MENU + FAREWELL);
}

}  // namespace
