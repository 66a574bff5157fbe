// Names and words in Cyrillic on the command line reach the program as typed,
// on every build: a file read, one written with -o, a directory walked, a
// --stop-words file, a --kwic word, and a missing file named in the error.
// Under Wine the Windows build gets them in the command line's UTF-16.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "process.h"
#include "scratch_dir.h"

namespace {

const std::string BOOK = "\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.txt";           // книга.txt
const std::string OUT = "\xD0\xB8\xD0\xB7\xD1\x85\xD0\xBE\xD0\xB4.txt";            // изход.txt
const std::string STOP = "\xD1\x81\xD1\x82\xD0\xBE\xD0\xBF.txt";                    // стоп.txt
const std::string FOLDER = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";             // папка
const std::string INNER = "\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0.txt";          // втора.txt
const std::string MISSING = "\xD0\xBB\xD0\xB8\xD0\xBF\xD1\x81\xD0\xB2\xD0\xB0.txt";  // липсва.txt
const std::string ONE = "\xD0\xB5\xD0\xB4\xD0\xBD\xD0\xBE";                        // едно
const std::string TWO = "\xD0\xB4\xD0\xB2\xD0\xB5";                                // две
const std::string TEXT = ONE + " " + TWO + " " + ONE + "\n";

struct Case {
  std::vector<std::string> arguments;
  std::string output;
  std::string errors;
  int status;
};

TEST(CyrillicCommandLine, NamesAndWordsArriveAsTyped) {
  ScratchDir work;
  ASSERT_FALSE(work.path().empty()) << "no scratch directory";
  work.write(BOOK, TEXT);
  work.write(STOP, TWO + "\n");
  ASSERT_EQ(::mkdir((work / FOLDER).c_str(), 0755), 0);
  work.write(FOLDER + "/" + INNER, ONE + "\n");
  const Case cases[] = {
      {{"-w", BOOK}, "3 " + BOOK + "\n", "", 0},
      {{"-w", FOLDER}, "1 " + FOLDER + "/" + INNER + "\n", "", 0},
      {{"-d", "--stop-words=" + STOP, BOOK}, "2\t" + ONE + "\n", "", 0},
      {{"--kwic=" + TWO, BOOK}, BOOK + ":1: " + ONE + " " + TWO + " " + ONE + "\n", "", 0},
      {{"-w", MISSING}, "", "textan: " + MISSING + ": No such file or directory\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLineResult result = run_with_arguments(work.path(), c.arguments, "");
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.exit_status, c.status);
    // Wine may add lines of its own to standard error.
    if (program_is_foreign()) {
      EXPECT_NE(result.errors.find(c.errors), std::string::npos) << result.errors;
    } else {
      EXPECT_EQ(result.errors, c.errors);
    }
  }

  const CommandLineResult saved = run_with_arguments(work.path(), {"-w", "-o", OUT, BOOK}, "");
  EXPECT_EQ(saved.exit_status, 0) << saved.errors;
  EXPECT_EQ(saved.output, "");
  EXPECT_EQ(work.read(OUT), "3 " + BOOK + "\n");
}

}  // namespace
