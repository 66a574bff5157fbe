// The dictionary on several threads through the real program: -j 1, 2, 3, 7
// and 16 on random corpora and on one large text give byte for byte the
// output of -j 1, merged or each file's own, sorted or not, in every format,
// and so do -j 0 and no -j, one thread a processor, on every processor and
// on two; the menu's dictionary likewise on every processor and on one, and
// under --unicode its counts too; a -j that is no number is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "process.h"
#include "reference.h"
#include "sanitizers.h"
#include "scratch_dir.h"

namespace {

const char* const JOBS[] = {"1", "2", "3", "7", "16", "0"};

// A text of about `bytes` bytes made of what lies awkwardly at a part's
// edge: CR LF, a byte-order mark, a stray byte, UTF-8 and Windows-1251
// letters, one-byte words, a zero byte, long words; with every separator.
std::string awkward_text(std::mt19937& random, std::size_t bytes, bool utf8) {
  const std::vector<std::string> pieces = {
      "\r\n", "\xEF\xBB\xBF", "\xE9", "a", "A", "The", "the", std::string(1, '\0'), std::string(500, 'w'),
      utf8 ? "\xD0\x94\xD0\xBE\xD0\xBC" : "\xC4\xEE\xEC", utf8 ? "\xD0\xB4\xD0\xBE\xD0\xBC" : "\xE4\xEE\xEC",
      utf8 ? "\xD0\xA2\xD0\xBE\xD0\xB9" : "\xD2\xEE\xE9", "word" + std::to_string(random() % 100000)};
  const char separators[] = " \n.,;:!?()[]{}/\\\t";
  std::string text;
  while (text.size() < bytes) {
    text += pieces[random() % pieces.size()];
    if (random() % 4 != 0) text += separators[random() % (sizeof separators - 1)];
    if (random() % 50 == 0) text += "word" + std::to_string(random());
  }
  return text;
}

class Jobs : public testing::Test {
 protected:
  static constexpr std::uint64_t MIB = 1 << 20;

  void SetUp() override { ASSERT_FALSE(work.path().empty()) << "no scratch directory"; }

  static std::vector<std::string> limited(std::uint64_t bytes) {
    return {"prlimit", "--as=" + std::to_string(bytes)};
  }

  // Why runs under limits of the address space cannot be tried here; empty
  // where they can. Finds the least limit the analysis of `analysis` starts
  // under, with a text of two words.
  std::string why_limits_are_not_tried(const std::string& analysis, std::uint64_t* least) {
    if (UNDER_ADDRESS_SANITIZER || UNDER_THREAD_SANITIZER) {
      return "a sanitizer's run time needs far more address space than the limits leave";
    }
    if (program_is_emulated() || program_is_foreign()) return "an emulator or Wine takes its own share of the limits";
    work.write("t.txt", "a b");
    if (run_with_arguments(work.path(), {analysis, "t.txt"}, "", limited(4096 * MIB)).exit_status != 0) {
      return "the program does not start under prlimit --as (a sanitizer's build, or no prlimit)";
    }
    *least = 16 * MIB;
    while (*least < 1024 * MIB &&
           run_with_arguments(work.path(), {analysis, "t.txt"}, "", limited(*least)).exit_status != 0) {
      *least += 4 * MIB;
    }
    return "";
  }

  // A run under a limit: the whole output, or the message that memory ran
  // out with status 1 and nothing on standard output.
  static void expect_whole_or_out_of_memory(const CommandLineResult& run, const CommandLineResult& whole,
                                            int* ran_out, int* finished) {
    if (run.exit_status == 0) {
      EXPECT_TRUE(run.output == whole.output) << "the output differs";
      EXPECT_EQ(run.errors, "");
      ++*finished;
      return;
    }
    ++*ran_out;
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "textan: memory exhausted\n");
  }

  // The output of -d with `options` and -j each of JOBS against -j 1's, and
  // its messages and status, which are `status` and none unless some of
  // `files` cannot be read.
  void expect_the_same_for_every_job(const std::vector<std::string>& files, const std::vector<std::string>& options,
                                     int status = 0) {
    std::vector<std::string> arguments = {"-d", "-j", "1"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), files.begin(), files.end());
    const CommandLineResult one = run_with_arguments(work.path(), arguments, "");
    ASSERT_EQ(one.exit_status, status) << one.errors;
    ASSERT_EQ(one.errors.empty(), status == 0) << one.errors;
    ASSERT_FALSE(one.output.empty());
    for (const char* jobs : JOBS) {
      arguments[2] = jobs;
      SCOPED_TRACE(testing::PrintToString(arguments));
      const CommandLineResult many = run_with_arguments(work.path(), arguments, "");
      EXPECT_EQ(many.exit_status, status) << many.errors;
      EXPECT_EQ(many.errors, one.errors);
      EXPECT_TRUE(many.output == one.output) << "the output differs from that of -j 1";
    }
    // The default, on every processor and, where taskset can say so, on two.
    arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    SCOPED_TRACE(testing::PrintToString(arguments));
    EXPECT_TRUE(run_with_arguments(work.path(), arguments, "").output == one.output) << "without -j";
    if (have_taskset()) {
      const CommandLineResult two = run_with_arguments(work.path(), arguments, "", {"taskset", "-c", "0,1"});
      EXPECT_TRUE(two.output == one.output) << "without -j, on two processors: " << two.errors;
    }
  }

  static bool have_taskset() { return std::system("taskset -p $$ > /dev/null 2>&1") == 0; }

  ScratchDir work;
};

// Corpora of up to fifty files, some empty, some large enough for several
// parts, in UTF-8 and in Windows-1251, each file a text of its own.
TEST_F(Jobs, RandomCorporaGiveTheOutputOfOneThread) {
  std::mt19937 random(2029);
  for (int round = 0; round < 4; ++round) {
    const bool utf8 = round % 2 == 0;
    std::vector<std::string> files;
    for (std::size_t n = 1 + random() % 50; n > 0; --n) {
      const std::size_t kind = random() % 8;
      const std::size_t bytes =
          kind == 0 ? 0 : kind == 1 ? (std::size_t{3} << 20) + random() % 100000 : random() % 20000;
      const std::string name = "f" + std::to_string(files.size()) + ".txt";
      work.write(name, awkward_text(random, bytes, utf8));
      files.push_back(name);
    }
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << files.size() << " files");
    expect_the_same_for_every_job(files, {"--format=tsv"});
    expect_the_same_for_every_job(files, {"--sort=count-desc", "--format=file"});
    expect_the_same_for_every_job(files, {"--per-file", "--sort=count-desc", "--format=json"});
  }
}

// A corpus with files that cannot be opened or read among those that can
// (where the system has a file that opens and fails to read), its first and
// last among them: each is said in its turn, as on one
// thread, the others merged or each written alone; with the ranges kept,
// sorted by them and filtered by them, in each format but the menu's.
TEST_F(Jobs, CorporaWithUnreadableFilesGiveTheOutputAndMessagesOfOneThread) {
  std::mt19937 random(2030);
  const bool readable_fails = std::system("test -e /proc/self/mem && ! head -c 1 /proc/self/mem > /dev/null 2>&1") == 0;
  std::vector<std::string> files = {"missing-first.txt"};
  for (int n = 0; n < 30; ++n) {
    const std::string name = "f" + std::to_string(n) + ".txt";
    work.write(name, awkward_text(random, random() % 30000, n % 3 != 0));
    files.push_back(name);
    if (n % 7 == 3) files.push_back("missing" + std::to_string(n) + ".txt");
    // It opens, and its first bytes cannot be read.
    if (n % 11 == 5 && readable_fails) files.push_back("/proc/self/mem");
  }
  files.push_back("missing-last.txt");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--format=tsv", "--range"}, std::vector<std::string>{"--format=json", "--range"},
        std::vector<std::string>{"--sort=range-desc", "--min-range=3", "--range", "--format=csv"},
        std::vector<std::string>{"--top=50", "--format=tsv"}, std::vector<std::string>{"--per-file", "--format=tsv"},
        std::vector<std::string>{"--per-file", "--top=20", "--format=json"},
        std::vector<std::string>{"--per-file", "--range", "--sort=alpha", "--format=csv"}}) {
    expect_the_same_for_every_job(files, options, 1);
  }
  // Two files, one of them unreadable: the other's own dictionary.
  expect_the_same_for_every_job({"missing-first.txt", "f1.txt"}, {"--format=tsv", "--range"}, 1);
  if (readable_fails) expect_the_same_for_every_job({"/proc/self/mem", "f1.txt"}, {"--format=tsv"}, 1);
}

// A corpus built under limits of the address space from where the program
// just starts to where the build has room: on one thread and on several,
// each run either gives the whole dictionary or says that memory ran out,
// with status 1 and nothing on standard output, whichever thread it was.
TEST_F(Jobs, MemoryThatRunsOutOnAnyThreadIsSaidAsOnOne) {
  std::uint64_t least = 0;
  const std::string why = why_limits_are_not_tried("-d", &least);
  if (!why.empty()) GTEST_SKIP() << why;
  std::vector<std::string> files;
  for (int n = 0; n < 40; ++n) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "w" + std::to_string(n * 20000 + i) + "x" + std::string(i % 13, 'q') + " ";
    files.push_back("m" + std::to_string(n) + ".txt");
    work.write(files.back(), text);
  }
  // The files as a corpus, and all of them as one file, which two threads
  // build in halves.
  std::string all;
  for (const std::string& file : files) all += *work.read(file);
  work.write("all.txt", all);
  for (const std::vector<std::string>& inputs : {files, std::vector<std::string>{"all.txt"}}) {
    std::vector<std::string> arguments = {"-d", "-j", "1", "--format=tsv"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const CommandLineResult whole = run_with_arguments(work.path(), arguments, "");
    ASSERT_EQ(whole.exit_status, 0) << whole.errors;
    int ran_out = 0;
    int finished = 0;
    for (std::uint64_t limit = least; limit <= least + 144 * MIB; limit += 24 * MIB) {
      for (const char* jobs : {"1", "2", "3", "8"}) {
        arguments[2] = jobs;
        SCOPED_TRACE(testing::Message() << inputs.size() << " files, -j " << jobs << ", at most " << limit / MIB
                                        << " MiB");
        const CommandLineResult run = run_with_arguments(work.path(), arguments, "", limited(limit));
        expect_whole_or_out_of_memory(run, whole, &ran_out, &finished);
      }
    }
    EXPECT_GT(ran_out, 0) << "no limit was tight enough for " << inputs.size() << " files";
  }
}

// The n-grams of one text of 8 MB, counted in parts on threads, under the
// same limits: by either word rule, each run gives the one thread's
// n-grams or says that memory ran out, whichever thread it was.
TEST_F(Jobs, NgramsWhoseMemoryRunsOutOnAnyThreadAreSaidAsOnOne) {
  std::uint64_t least = 0;
  const std::string why = why_limits_are_not_tried("--ngrams=2", &least);
  if (!why.empty()) GTEST_SKIP() << why;
  std::mt19937 random(36);
  std::string text;
  while (text.size() < 8 * MIB) {
    text += "w" + std::to_string(random() % 400000) + (random() % 9 == 0 ? ". " : " ");
  }
  work.write("n.txt", text);
  int ran_out = 0;
  int finished = 0;
  for (const char* rule : {"--ngrams=2", "--letters"}) {
    std::vector<std::string> arguments = {"--ngrams=2", "-j", "1", "n.txt"};
    if (std::string(rule) == "--letters") arguments.push_back(rule);
    const CommandLineResult whole = run_with_arguments(work.path(), arguments, "");
    ASSERT_EQ(whole.exit_status, 0) << whole.errors;
    for (std::uint64_t limit = least; limit <= least + 192 * MIB; limit += 24 * MIB) {
      for (const char* jobs : {"1", "3", "8"}) {
        arguments[2] = jobs;
        SCOPED_TRACE(testing::Message() << rule << ", -j " << jobs << ", at most " << limit / MIB << " MiB");
        expect_whole_or_out_of_memory(run_with_arguments(work.path(), arguments, "", limited(limit)), whole, &ran_out,
                                      &finished);
      }
    }
  }
  EXPECT_GT(ran_out, 0) << "no limit was tight enough";
  EXPECT_GT(finished, 0) << "no limit left room for the n-grams";
}

// One text of 9 MB, in many parts: the dictionary in first-occurrence
// order, then sorted, in each format; twice in a corpus; and the same text
// from standard input.
TEST_F(Jobs, OneLargeTextGivesTheOutputOfOneThread) {
  std::mt19937 random(7);
  work.write("big.txt", "\xEF\xBB\xBF" + awkward_text(random, 9 << 20, true) + "\xE9\xE9");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--format=tsv"}, std::vector<std::string>{"--format=json"},
        std::vector<std::string>{"--sort=alpha", "--sort=count", "--format=csv"}}) {
    expect_the_same_for_every_job({"big.txt"}, options);
  }
  // In a corpus, beside a small file, on all the threads while a small one
  // is built on another.
  work.write("small.txt", awkward_text(random, 20000, false));
  expect_the_same_for_every_job({"big.txt", "small.txt", "big.txt", "small.txt"}, {"--format=tsv", "--range"});
  expect_the_same_for_every_job({"big.txt", "small.txt", "big.txt", "small.txt"}, {"--per-file", "--format=tsv"});
  const CommandLineResult one = run_with_arguments(work.path(), {"-d", "-j", "1", "--format=tsv", "big.txt"}, "");
  const std::string text = *work.read("big.txt");
  for (const char* jobs : {"3", "16"}) {
    const CommandLineResult piped = run_with_arguments(work.path(), {"-d", "-j", jobs, "--format=tsv"}, text);
    EXPECT_TRUE(piped.output == one.output) << "standard input, -j " << jobs;
  }
}

// A dictionary of more entries than a thread's stretch of lines many times
// over, its last stretch a short one: its lines, made on the threads, are
// those of one thread in every format, with the ranges and without, in
// UTF-8 and in Windows-1251 (whose words json converts); one of no entries
// and one of fewer than the threads likewise; and standard output on a full
// device is a write error, as on one thread.
TEST_F(Jobs, TheLinesOfALargeDictionaryWrittenOnThreadsAreThoseOfOne) {
  std::mt19937 random(36);
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1251");
    std::vector<std::string> files;
    for (int n = 0; n < 4; ++n) {
      std::string text = awkward_text(random, 20000, utf8);
      // Words of their own in each file, and some in all of them.
      for (int k = 0; k < 70001; ++k) text += " w" + std::to_string(n * 100000 + k) + (k % 3 == 0 ? "\\x" : "");
      for (int k = 0; k < 5000; ++k) text += " all" + std::to_string(k);
      const std::string name = std::string(utf8 ? "u" : "c") + std::to_string(n) + ".txt";
      work.write(name, text);
      files.push_back(name);
    }
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--format=tsv"}, std::vector<std::string>{"--format=tsv", "--range"},
          std::vector<std::string>{"--format=csv", "--range"}, std::vector<std::string>{"--format=json"},
          std::vector<std::string>{"--format=json", "--range", "--sort=alpha"}}) {
      expect_the_same_for_every_job(files, options);
    }
  }
  work.write("empty.txt", "");
  work.write("few.txt", "one two three");
  for (const char* format : {"--format=tsv", "--format=csv", "--format=json"}) {
    expect_the_same_for_every_job({"few.txt", "empty.txt", "few.txt"}, {format, "--range"});
  }
  // No entries: the header alone, the empty array, no lines at all.
  expect_the_same_for_every_job({"empty.txt", "empty.txt"}, {"--format=csv"});
  expect_the_same_for_every_job({"empty.txt", "empty.txt"}, {"--format=json"});
  for (const char* jobs : JOBS) {
    const CommandLineResult none = run_with_arguments(work.path(), {"-d", "-j", jobs, "--format=tsv", "empty.txt"}, "");
    EXPECT_EQ(none.exit_status, 0) << jobs;
    EXPECT_EQ(none.output, "") << jobs;
  }
  if (program_is_foreign() || std::system("test -w /dev/full") != 0) {
    GTEST_SKIP() << "no /dev/full for a native program to write to here";
  }
  const std::vector<std::string> to_full_device = {"sh", "-c", "exec \"$@\" > /dev/full", "sh"};
  for (const char* jobs : {"1", "7"}) {
    for (const char* format : {"--format=tsv", "--format=json"}) {
      const CommandLineResult full = run_with_arguments(
          work.path(), {"-d", "-j", jobs, format, "u0.txt", "u1.txt", "u2.txt", "u3.txt"}, "", to_full_device);
      EXPECT_EQ(full.exit_status, 1) << jobs << " " << format;
      EXPECT_EQ(full.errors, "textan: write error\n") << jobs << " " << format;
    }
  }
}

// The menu's command 5 on a file of many parts, UTF-8 and Windows-1251,
// builds on one thread a processor: what it shows and the dictionary it
// saves, sorted and not, are those of a session held to one processor.
TEST_F(Jobs, TheMenusDictionaryOnEveryProcessorIsThatOfOne) {
  if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) cannot set this process's processors here";
  std::mt19937 random(31);
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "Windows-1251");
    work.write("big.txt", awkward_text(random, (std::size_t{3} << 20) + random() % 1000, utf8));
    const std::string session = "1\n2\nbig.txt\n5\n6\nfirst.txt\n8\n2\n6\nsorted.txt\n9\n";
    const ProgramResult one = run_launched({"taskset", "-c", "0"}, work.path(), session);
    ASSERT_EQ(one.exit_status, 0);
    const std::string first = work.read("first.txt").value_or("");
    const std::string sorted = work.read("sorted.txt").value_or("");
    ASSERT_GT(first.size(), 1000u);
    ASSERT_NE(sorted, first);
    for (const char* processors : {"", "0-2", "0,1"}) {
      SCOPED_TRACE(testing::Message() << "processors " << (*processors != '\0' ? processors : "all"));
      const ProgramResult many = *processors != '\0' ? run_launched({"taskset", "-c", processors}, work.path(), session)
                                                    : run_program(work.path(), session);
      EXPECT_EQ(many.exit_status, 0);
      EXPECT_TRUE(many.output == one.output) << "the screen differs";
      EXPECT_TRUE(work.read("first.txt") == first) << "the dictionary differs";
      EXPECT_TRUE(work.read("sorted.txt") == sorted) << "the sorted dictionary differs";
    }
  }
}

// Under --unicode, the menu's counts (commands 3 and 4) and dictionary
// (command 5) of a text of several parts are those of a session held to one
// processor.
TEST_F(Jobs, TheMenuUnderUnicodeOnEveryProcessorIsThatOfOne) {
  if (!have_taskset()) GTEST_SKIP() << "taskset (util-linux) cannot set this process's processors here";
  work.write("t.txt", "a b");
  if (run_with_arguments(work.path(), {"--unicode", "-w", "t.txt"}, "").exit_status != 0) {
    GTEST_SKIP() << "built without ICU: there is no --unicode";
  }
  std::mt19937 random(29);
  work.write("big.txt", awkward_text(random, (std::size_t{3} << 20) + random() % 1000, true));
  const std::string session = "1\n2\nbig.txt\n3\n4\n5\n6\nfirst.txt\n9\n";
  const CommandLineResult one = run_with_arguments(work.path(), {"--unicode"}, session, {"taskset", "-c", "0"});
  ASSERT_EQ(one.exit_status, 0) << one.errors;
  const std::string first = work.read("first.txt").value_or("");
  ASSERT_GT(first.size(), 1000u);
  for (const char* processors : {"", "0-2"}) {
    SCOPED_TRACE(testing::Message() << "processors " << (*processors != '\0' ? processors : "all"));
    const CommandLineResult many =
        *processors != '\0' ? run_with_arguments(work.path(), {"--unicode"}, session, {"taskset", "-c", processors})
                            : run_with_arguments(work.path(), {"--unicode"}, session);
    EXPECT_EQ(many.exit_status, 0) << many.errors;
    EXPECT_TRUE(many.output == one.output) << "the screen differs";
    EXPECT_TRUE(work.read("first.txt") == first) << "the dictionary differs";
  }
}

TEST_F(Jobs, AJobsValueThatIsNoCountIsRefused) {
  work.write("t.txt", "a b");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-d", "-j", "+2", "t.txt"}, std::vector<std::string>{"-d", "--jobs=x", "t.txt"},
        std::vector<std::string>{"-d", "-j-1", "t.txt"}, std::vector<std::string>{"-d", "--jobs=", "t.txt"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const CommandLineResult result = run_with_arguments(work.path(), arguments, "");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("for --jobs"), std::string::npos) << result.errors;
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-d", "-j4", "--format=tsv", "t.txt"},
        std::vector<std::string>{"-d", "-j0", "--format=tsv", "t.txt"},
        std::vector<std::string>{"-d", "--jobs", "99999999999999999999999", "--format=tsv", "t.txt"}}) {
    const CommandLineResult result = run_with_arguments(work.path(), arguments, "");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.output, "1\ta\n1\tb\n");
  }
}

}  // namespace
