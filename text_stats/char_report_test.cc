/*
 * Plays whole menu sessions on a FakeHost, whose input is a script of commands and file names, and
 * compares the bytes written under REPORT_DOS_NAME with the expected report. Files and failures
 * are set on the host before run_session_on plays the script. The last test leaves the menus out
 * and holds count_bytes against a plain count over the reference text.
 */
#include "text_stats/char_report.h"

#include <gtest/gtest.h>

#include <string>

#include "awkward_text.h"
#include "e2e/texts.h"
#include "console/dos_names.h"
#include "fake_host.h"
#include "reference.h"

namespace {

const std::string& MENU = text::MAIN_MENU;

// Runs command 2 on a file holding `content`; returns the report's bytes.
std::string report_of_file(const std::string& content) {
  // The script picks a file as input (1, 2, the name), asks for the report (2) and leaves (9).
  FakeHost host({"1\n2\nin.txt\n2\n9\n"});
  host.files["in.txt"] = content;
  run_session_on(host);
  return host.written(REPORT_DOS_NAME);
}

TEST(CharacterReport, ListsEachByteThatOccursInIncreasingOrder) {
  EXPECT_EQ(report_of_file("aba"), "Simvolyt: a  se sreshta 2 pyti\r\nSimvolyt: b  se sreshta 1 pyti\r\n");
}

TEST(CharacterReport, WritesEveryByteAsItIsAndTheLineEndAsCrLf) {
  // The length 1 keeps the zero byte, at which a plain literal would end. The LF and the closing
  // CR LF count as two line ends, while the CR before \xFF stays a byte of its own.
  std::string text = std::string("\0", 1) + "\t\n\r\xFF\xC0\r\n";
  EXPECT_EQ(report_of_file(text), std::string("Simvolyt: \0  se sreshta 1 pyti\r\n", 32) +
                                       "Simvolyt: \t  se sreshta 1 pyti\r\n"
                                       "Simvolyt: \r\n  se sreshta 2 pyti\r\n"
                                       "Simvolyt: \r  se sreshta 1 pyti\r\n"
                                       "Simvolyt: \xC0  se sreshta 1 pyti\r\n"
                                       "Simvolyt: \xFF  se sreshta 1 pyti\r\n");
}

TEST(CharacterReport, AnEmptyTextGivesAnEmptyReportThatReplacesTheLastOne) {
  FakeHost host({"1\n2\nfull.txt\n2\n1\n2\nempty.txt\n2\n9\n"});
  host.files["full.txt"] = "abc";
  // The 0x1A ends this text before its first letter. The literal is split because a, b and c are
  // hex digits and would join the escape.
  host.files["empty.txt"] = "\x1A" "abc";
  run_session_on(host);
  EXPECT_EQ(host.written(REPORT_DOS_NAME), "");
}

TEST(CharacterReport, KeyboardTextStartsWithTheRestOfTheMenuLine) {
  // The text is read when command 2 counts it, so it begins with the line end typed after that 2:
  // \nab\n gives two line ends, one a and one b. The empty chunk ends the text.
  FakeHost host({"1\n1\n2\nab\n", "", "9\n"}, /*terminal=*/true);
  std::string shown = run_session_on(host);
  EXPECT_EQ(host.written(REPORT_DOS_NAME),
            "Simvolyt: \r\n  se sreshta 2 pyti\r\nSimvolyt: a  se sreshta 1 pyti\r\nSimvolyt: b  se sreshta 1 pyti\r\n");
  EXPECT_NE(shown.find(text::ENTER_TEXT + MENU), std::string::npos);
}

struct ReportFailure {
  const char* what;
  void (*arrange)(FakeHost&);
  std::string message;
  std::string report;
};

TEST(CharacterReport, FailuresAreReportedAndNeverPassForSuccess) {
  const ReportFailure cases[] = {
      {"report cannot be created", [](FakeHost& h) { h.unwritable[REPORT_DOS_NAME] = true; },
       text::OPEN_FAILED, "<none>"},
      {"full disk", [](FakeHost& h) { h.full_disk = true; }, text::WRITE_ERROR, "<none>"},
      {"read error", [](FakeHost& h) { h.fail_reading_after["in.txt"] = 2; }, text::READ_ERROR,
       "<none>"},
  };
  for (const ReportFailure& c : cases) {
    FakeHost host({"1\n2\nin.txt\n2\n9\n"});
    host.files["in.txt"] = "some text";
    c.arrange(host);
    std::string shown = run_session_on(host);
    // A menu on each side shows that the message stands alone and that the session goes on after
    // the failure.
    EXPECT_NE(shown.find(MENU + c.message + MENU), std::string::npos) << c.what;
    EXPECT_EQ(host.written(REPORT_DOS_NAME), c.report) << c.what;
  }
}

// The histogram's eight tables against one count per byte, on texts with
// CR, CR LF and 0x1A at the edges of the blocks.
TEST(CharacterReport, HistogramMatchesByteByByte) {
  for_each_case(true, [](const std::string& raw, const Reading& reading) {
    ByteCounts expected{};
    // Without the cast, bytes from 128 up could be negative and index outside the table.
    for (char c : reference::report_text(raw, true)) ++expected[static_cast<unsigned char>(c)];
    auto source = file_source(raw, reading);
    EXPECT_EQ(count_bytes(*source), expected);
  });
}

}  // namespace
