// Saving over an existing file, with every step of the replacement failing in
// turn, through whole sessions on the in-memory host: the old file stays as it
// was, no temporary file is left, and the message is the one a failure of that
// kind has always had.
#include "io/saved_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/texts.h"
#include "console/dos_names.h"
#include "fake_host.h"

namespace {

using namespace text;

const std::string OLD = "keep me\r\n";

// Enough distinct words that the dictionary file takes several writes.
std::string many_words() {
  std::string text;
  for (int i = 0; i < 20'000; ++i) text += "word" + std::to_string(i) + ' ';
  return text;
}

struct SavingCommand {
  const char* what;
  std::string session;  // after the input file in.txt is chosen
  std::string target;
};

const SavingCommand COMMANDS[] = {
    {"report", "2\n9\n", REPORT_DOS_NAME},
    {"dictionary", "5\n6\nold.txt\n", "old.txt"},
};

std::string after_choosing(const std::string& session) { return "1\n2\nin.txt\n" + session; }

struct FailedStep {
  const char* what;
  void (*arrange)(FakeHost&);
  std::string message;
  bool needs_several_writes = false;  // the report goes out in one write
  bool asks_again = false;            // the dictionary's name is asked for again after the message
};

void make_nothing_creatable(FakeHost& host) {
  host.no_temporaries = true;
  host.unwritable[REPORT_DOS_NAME] = true;
  host.unwritable["old.txt"] = true;
}

TEST(SavedFile, AFailedStepLeavesTheOldFileAndNoTemporaryFile) {
  const FailedStep steps[] = {
      {"no file can be made", make_nothing_creatable, OPEN_FAILED, false, true},
      // The target itself could be written, but never is in place.
      {"no temporary file beside a writable file", [](FakeHost& h) { h.no_temporaries = true; }, OPEN_FAILED, false,
       true},
      {"the first write", [](FakeHost& h) { h.failing_write_at = 0; }, WRITE_ERROR},
      {"a full disk after a partial write", [](FakeHost& h) { h.failing_write_at = 2; }, WRITE_ERROR, true},
      {"the sync", [](FakeHost& h) { h.failing_sync = true; }, WRITE_ERROR},
      {"the close", [](FakeHost& h) { h.failing_close = true; }, WRITE_ERROR},
      // Another name may do where the rename is refused.
      {"the rename", [](FakeHost& h) { h.failing_replace = true; }, WRITE_ERROR, false, true},
  };
  for (const SavingCommand& command : COMMANDS) {
    for (const FailedStep& step : steps) {
      if (step.needs_several_writes && command.target == REPORT_DOS_NAME) continue;
      SCOPED_TRACE(std::string(command.what) + ", " + step.what);
      FakeHost host({after_choosing(command.session)});
      host.files["in.txt"] = many_words();
      host.put_output(command.target, OLD);
      step.arrange(host);
      const std::string shown = run_session_on(host);
      EXPECT_EQ(host.written(command.target), OLD);
      EXPECT_EQ(host.created_names(), std::vector<std::string>{command.target});
      if (command.target == REPORT_DOS_NAME) {
        EXPECT_NE(shown.find(MAIN_MENU + step.message + MAIN_MENU), std::string::npos);
      } else if (step.message == OPEN_FAILED) {
        // The name is asked for again, and the input then ends.
        EXPECT_NE(shown.find(ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME), std::string::npos);
      } else if (step.asks_again) {
        EXPECT_NE(shown.find(SAVE_OPENED + step.message + ENTER_SAVE_NAME), std::string::npos);
      } else {
        EXPECT_NE(shown.find(SAVE_OPENED + step.message + MAIN_MENU), std::string::npos);
      }
      EXPECT_EQ(shown.find(SAVED), std::string::npos);
    }
  }
}

TEST(SavedFile, ASuccessfulSaveReplacesTheOldFileOnlyOnceSynced) {
  for (const SavingCommand& command : COMMANDS) {
    SCOPED_TRACE(command.what);
    FakeHost host({after_choosing(command.session)});
    host.files["in.txt"] = "b a b";
    host.put_output(command.target, OLD);
    run_session_on(host);
    EXPECT_NE(host.written(command.target), OLD);
    EXPECT_NE(host.written(command.target).find("a"), std::string::npos);
    EXPECT_TRUE(host.created.at(command.target)->synced);
    EXPECT_EQ(host.created_names(), std::vector<std::string>{command.target});
  }
}

// A device is written in place, as the only way to write it.
TEST(SavedFile, ADeviceIsWrittenInPlace) {
  FakeHost host({after_choosing("5\n6\nout.txt\n9\n")});
  host.files["in.txt"] = "w";
  host.put_output("out.txt", OLD);
  host.devices["out.txt"] = true;
  const std::string shown = run_session_on(host);
  EXPECT_NE(shown.find(SAVE_OPENED + SAVED), std::string::npos);
  EXPECT_EQ(host.written("out.txt"), "< in.txt >\r\n<nesortiran>\r\nNo.1\t   w   1\r\n");
  EXPECT_EQ(host.created_names(), std::vector<std::string>{"out.txt"});
}

// A refused rename leaves the old file, and the dictionary then goes under
// the next name given.
TEST(SavedFile, ARefusedRenameAsksForAnotherName) {
  FakeHost host({after_choosing("5\n6\nold.txt\nnew.txt\n9\n")});
  host.files["in.txt"] = "w";
  host.put_output("old.txt", OLD);
  host.refusing_replace["old.txt"] = true;
  const std::string shown = run_session_on(host);
  EXPECT_NE(shown.find(ENTER_SAVE_NAME + SAVE_OPENED + WRITE_ERROR + ENTER_SAVE_NAME + SAVE_OPENED + SAVED + MAIN_MENU +
                       FAREWELL),
            std::string::npos);
  EXPECT_EQ(host.written("old.txt"), OLD);
  EXPECT_EQ(host.written("new.txt"), "< in.txt >\r\n<nesortiran>\r\nNo.1\t   w   1\r\n");
  EXPECT_EQ(host.created_names(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

// A read-only file is one that cannot be created: it is never replaced, and
// neither is the text the dictionary was built from, under any spelling.
TEST(SavedFile, NeitherAReadOnlyFileNorTheInputIsSavedOver) {
  const char* const names[] = {"ro.txt", "in.txt", ".\\in.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    FakeHost host({after_choosing(std::string("5\n6\n") + name + "\nout.txt\n9\n")});
    host.files["in.txt"] = "the text";
    host.same_as[".\\in.txt"] = "in.txt";
    host.put_output("ro.txt", OLD);
    host.read_only["ro.txt"] = true;
    const std::string shown = run_session_on(host);
    EXPECT_NE(shown.find(ENTER_SAVE_NAME + OPEN_FAILED + ENTER_SAVE_NAME + SAVE_OPENED + SAVED), std::string::npos);
    EXPECT_EQ(host.written("ro.txt"), OLD);
    EXPECT_EQ(host.files.at("in.txt"), "the text");
    EXPECT_EQ(host.created_names(), (std::vector<std::string>{"out.txt", "ro.txt"}));
  }
}

// The report has a fixed name, and is never saved over the text it counts,
// whether the text is the report's file or that name leads to it.
TEST(SavedFile, TheReportNeverReplacesItsOwnText) {
  struct Case {
    const char* what;
    std::string text_name;
  };
  const std::vector<Case> cases = {{"the report's own name", std::string(REPORT_DOS_NAME)}, {"a link to the text", "thesis.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host({"1\n2\n" + c.text_name + "\n2\n3\n9\n"});
    host.files[c.text_name] = "aa";
    host.same_as[REPORT_DOS_NAME] = c.text_name;
    const std::string shown = run_session_on(host);
    EXPECT_EQ(host.written(REPORT_DOS_NAME), "<none>");
    EXPECT_EQ(host.files.at(c.text_name), "aa");
    EXPECT_NE(shown.find(OPEN_FAILED), std::string::npos);
  }
}

}  // namespace
