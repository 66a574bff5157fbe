/*
 * Runs whole sessions on a fake host with scripted replies, then compares the saved file and the
 * text shown. Replies are used up in order, so a script must match the menu's questions: 1 chooses
 * the input, 5 builds the dictionary, 7 and 8 sort it, 6 saves it and 9 ends. The cases cover the
 * order, the source name, an empty dictionary, refused names, the end of input and failed writes.
 */
#include "formats/dictionary_file.h"

#include <gtest/gtest.h>

#include <string>

#include "e2e/texts.h"
#include "fake_host.h"

namespace {

const std::string& MENU = text::MAIN_MENU;
const std::string& SAVE_PROMPT = text::ENTER_SAVE_NAME;
const std::string SAVED = text::SAVE_OPENED + text::SAVED;

struct FileCase {
  const char* what;
  std::string commands;  // after the input is chosen and the dictionary built
  std::string header;    // the second line
  std::string entries;
};

TEST(DictionaryFile, NamesTheOrderAndListsTheEntries) {
  // Ties show that a sort keeps the earlier order: "cat" and "a" both occur once, so sorting by
  // count leaves "cat" first as in the text, but "a" first after an alphabetical sort.
  const FileCase cases[] = {
      {"unsorted", "", "<nesortiran>\r\n", "No.1\t   the   2\r\nNo.2\t   cat   1\r\nNo.3\t   a   1\r\n"},
      {"alphabetical ascending", "7\n1\n", "<sortiran po vyzhodqsht azbuchen red>\r\n",
       "No.1\t   a   1\r\nNo.2\t   cat   1\r\nNo.3\t   the   2\r\n"},
      {"alphabetical descending", "7\n2\n", "<sortiran po nizhodqsht azbuchen red>\r\n",
       "No.1\t   the   2\r\nNo.2\t   cat   1\r\nNo.3\t   a   1\r\n"},
      {"by count ascending", "8\n1\n", "<sortiran po broi na sreshtane na dumata vyv vyzhodqsht>\r\n",
       "No.1\t   cat   1\r\nNo.2\t   a   1\r\nNo.3\t   the   2\r\n"},
      {"by count descending after alphabetical", "7\n1\n8\n2\n",
       "<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\n",
       "No.1\t   the   2\r\nNo.2\t   a   1\r\nNo.3\t   cat   1\r\n"},
      {"reply 3 changes nothing", "7\n1\n8\n3\n7\n3\n", "<sortiran po vyzhodqsht azbuchen red>\r\n",
       "No.1\t   a   1\r\nNo.2\t   cat   1\r\nNo.3\t   the   2\r\n"},
  };
  for (const FileCase& c : cases) {
    FakeHost host({"1\n2\nc:\\in.txt\n5\n" + c.commands + "6\nout.txt\n9\n"});
    host.files["c:\\in.txt"] = "the cat the a";
    std::string shown = run_session_on(host);
    EXPECT_EQ(host.written("out.txt"), "< c:\\in.txt >\r\n" + c.header + c.entries) << c.what;
    // Prompt, success messages and menu must follow one another directly, so a second prompt or an
    // error between them fails the case.
    EXPECT_NE(shown.find(SAVE_PROMPT + SAVED + MENU), std::string::npos) << c.what;
  }
}

TEST(DictionaryFile, AKeyboardTextIsLabelledKlaviatura) {
  FakeHost host({"1\n1\n5\nthe cat the\n", "", "6\nd.txt\n9\n"}, /*terminal=*/true);
  run_session_on(host);
  EXPECT_EQ(host.written("d.txt"), "< klaviatura >\r\n<nesortiran>\r\nNo.1\t   the   2\r\nNo.2\t   cat   1\r\n");
}

TEST(DictionaryFile, AnEmptyDictionarySaysItHoldsNoWords) {
  // The text has no words, yet the sort by count still changes the header's order line.
  FakeHost host({"1\n2\nin.txt\n5\n8\n2\n6\nout.txt\n9\n"});
  host.files["in.txt"] = " ... ";
  run_session_on(host);
  EXPECT_EQ(host.written("out.txt"),
            "< in.txt >\r\n<sortiran po broi na sreshtane na dumata v nizhodqsht>\r\nV rechnika ne sa zapisani dumi\r\n");
}

TEST(DictionaryFile, NamesAreAskedForUntilAFileIsCreated) {
  // After 6 come an empty line, a name with a blank and a name that cannot be created, each
  // answered by its own message and a new prompt.
  FakeHost host({"1\n2\nin.txt\n5\n6\n\nbad name\nno\\such.txt\nout.txt\n9\n"});
  host.files["in.txt"] = "w";
  host.unwritable["no\\such.txt"] = true;
  std::string shown = run_session_on(host);
  EXPECT_NE(shown.find(SAVE_PROMPT + "Prazen string\n\n" + SAVE_PROMPT + "Nevalidno ime na fail\n\n" + SAVE_PROMPT +
                       "Neuspeshno otvarqne na faila\n" + SAVE_PROMPT + SAVED + MENU),
            std::string::npos);
  EXPECT_EQ(host.written("out.txt"), "< in.txt >\r\n<nesortiran>\r\nNo.1\t   w   1\r\n");
}

TEST(DictionaryFile, TheEndOfInputAtThePromptWritesNothing) {
  FakeHost host({"1\n1\n5\nw\n", "", "6\n", "", "9\n"}, /*terminal=*/true);
  std::string shown = run_session_on(host);
  EXPECT_NE(shown.find(SAVE_PROMPT + "Ne e vyvedeno ime za vhodqsht fail.Vryshtane kym osnovnoto menu\n" + MENU),
            std::string::npos);
  EXPECT_EQ(shown.find("Rechnikyt e zapisan"), std::string::npos);
  // No file may even be created, which is stricter than finding one left empty.
  EXPECT_TRUE(host.created.empty());
}

TEST(DictionaryFile, AFailedWriteIsNeverReportedAsSaved) {
  // The disk is full in the first round and the close fails in the second; both must end in the
  // error message.
  for (bool on_close : {false, true}) {
    FakeHost host({"1\n2\nin.txt\n5\n6\nout.txt\n9\n"});
    host.files["in.txt"] = "w";
    host.full_disk = !on_close;
    host.failing_close = on_close;
    std::string shown = run_session_on(host);
    EXPECT_NE(shown.find("USPESHNO otvarqne na faila\nGreshka pri zapisa na faila\n" + MENU), std::string::npos)
        << on_close;
    EXPECT_EQ(shown.find("Rechnikyt e zapisan"), std::string::npos) << on_close;
  }
}

}  // namespace
