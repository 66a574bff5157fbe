// Memory that runs out and files that fail, wherever it happens: each command
// ends with a message, nothing leaks (the sanitizer build checks that), and the
// program goes on as if the command had not been given.
//
// This test program replaces the global operator new, so that a test can make
// allocations fail; it runs as an executable of its own for that reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/main_loop.h"
#include "io/text_source.h"
#include "dictionaries.h"
#include "dictionary/dictionary.h"
#include "dictionary/sort.h"
#include "e2e/texts.h"
#include "console/dos_names.h"
#include "fake_host.h"

// After the program's headers: windows.h defines INPUT_KEYBOARD, a name of theirs.
#ifdef _WIN32
#include "host/windows_api.h"

#include <malloc.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

// ---------------------------------------------------------------------------
// Allocations that fail on request.

namespace {

struct FailurePlan {
  bool armed = false;
  long fail_at = 0;              // the n-th counted allocation fails (0: none by number)
  bool fail_all = false;         // every counted allocation fails
  std::size_t min_size = 0;      // only allocations of at least this many bytes count
  long made = 0;                 // counted allocations so far
};
FailurePlan plan;

bool allocation_fails(std::size_t size) {
  if (!plan.armed || size < plan.min_size) return false;
  ++plan.made;
  return plan.fail_all || plan.made == plan.fail_at;
}

void* allocate_or_null(std::size_t size) {
  if (allocation_fails(size)) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocate_or_throw(std::size_t size) {
  void* block = allocate_or_null(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  if (allocation_fails(size)) return nullptr;
  auto align = static_cast<std::size_t>(alignment);
  std::size_t rounded = (size + align - 1) / align * align;
#ifdef _WIN32
  return _aligned_malloc(rounded == 0 ? align : rounded, align);  // the C runtime has no aligned_alloc
#else
  return std::aligned_alloc(align, rounded);
#endif
}

void release_aligned(void* block) {
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

/// Makes allocations fail while it lives.
class FailingAllocations {
 public:
  explicit FailingAllocations(FailurePlan wanted) {
    plan = wanted;
    plan.armed = true;
  }
  ~FailingAllocations() { plan.armed = false; }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  long made() const { return plan.made; }
};

}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = allocate_aligned(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_aligned(size, alignment);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { release_aligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release_aligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release_aligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release_aligned(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(block); }

namespace {

using namespace text;

// A text like a real one, the same on every run: a few thousand distinct words
// in mixed case, among them some of 101 to 400 bytes, most of them repeated,
// between varied separators and line ends.
std::string generated_book() {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  auto word = [](std::uint32_t n) {
    std::string w;
    do {
      w.push_back(static_cast<char>((n % 3 == 0 ? 'A' : 'a') + n % 26));
      n /= 26;
    } while (n != 0);
    return w;
  };
  const char* separators[] = {" ", ", ", ".\r\n", "!\n", " (", ") ", "\t", "? ", ":", ";\r\n"};
  std::string text;
  for (std::uint32_t i = 0; i < 9000; ++i) {
    std::uint32_t n = i < 3000 ? i : next(3000);
    std::string w = word(n * 7 + 3);
    if (n % 61 == 7) w.append(101 + n % 300, 'q');
    text += w;
    text += separators[next(10)];
  }
  return text;
}

std::size_t open_descriptors() {
  std::size_t count = 0;
#ifdef _WIN32
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles)) count = handles;
#else
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
#endif
  return count;
}

// Makes a new empty file in the temporary directory; returns its name, or an
// empty string.
std::string make_temporary_file() {
#ifdef _WIN32
  char directory[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  if (GetTempPathA(sizeof directory, directory) == 0 || GetTempFileNameA(directory, "tx", 0, path) == 0) return "";
  return path;
#else
  char path[] = "/tmp/textan_reliability_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return "";
  close(fd);
  return path;
#endif
}

// The same book in UTF-8 after a byte-order mark, as an editor saves it:
// each Latin letter a Cyrillic one of the same case (q is ё, z is ѝ, which no
// folding takes back), and every fifth word in capitals, so that the build
// keeps apart entries that are merged once the text has turned out to be
// UTF-8.
std::string generated_utf8_book() {
  const std::string book = generated_book();
  std::string text = "\xEF\xBB\xBF";
  std::size_t words = 0;
  bool in_word = false;
  for (char c : book) {
    const bool small = c >= 'a' && c <= 'z';
    const bool capital = c >= 'A' && c <= 'Z';
    if (!small && !capital) {
      in_word = false;
      text += c;
      continue;
    }
    if (!in_word) ++words;
    in_word = true;
    const char letter = small ? c : static_cast<char>(c + 0x20);
    const bool upper = capital || words % 5 == 0;
    unsigned code = (upper ? 0x410u : 0x430u) + static_cast<unsigned>(letter - 'a');
    if (letter == 'q') code = upper ? 0x401 : 0x451;
    if (letter == 'z') code = upper ? 0x40D : 0x45D;
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// ---------------------------------------------------------------------------
// The dictionary build, with each of its allocations failing in turn.

struct Book {
  const char* name;
  std::string (*make)();
};

std::string book_name(const testing::TestParamInfo<Book>& book) { return book.param.name; }

class BookBuildAllocations : public testing::TestWithParam<Book> {};

// On one thread every step's failure is met; on several, each failure is
// one of those steps' and is told as one thread tells it.
TEST_P(BookBuildAllocations, EachFailureIsReportedAndTheNextBuildSucceeds) {
  const std::string book = GetParam().make();
  const std::string session_input = "1\n2\nbook.txt\n5\n5\n8\n2\n6\nout.txt\n9\n";
  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(testing::Message() << jobs << " threads");

    FakeHost clean({session_input});
    clean.files["book.txt"] = book;
    AllocationBudget counting;
    run_session_on(clean, &counting, jobs);
    const std::string saved = clean.written("out.txt");
    ASSERT_GT(counting.made, 2000) << "the text should make thousands of allocations";
    reference::Entries expected = reference::dictionary_of(reference::file_text(book));
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    ASSERT_EQ(saved, reference::dictionary_file("book.txt", "<sortiran po broi na sreshtane na dumata v nizhodqsht>",
                                                expected));
    ASSERT_TRUE(
        std::any_of(expected.begin(), expected.end(), [](const auto& entry) { return entry.first.size() > 100; }))
        << "the text should hold words longer than 100 bytes";
    if (book.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      ASSERT_TRUE(reference::is_utf8(saved)) << "a UTF-8 text should give a UTF-8 dictionary";
    }

    std::set<std::string> seen;
    for (long k = 1; k <= counting.made; ++k) {
      FakeHost host({session_input});
      host.files["book.txt"] = book;
      AllocationBudget budget{k, 0};
      const std::string shown = run_session_on(host, &budget, jobs);

      const std::string before = MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU;
      const std::string after = MAIN_MENU + BUILT + MAIN_MENU;
      std::string failure;
      for (const std::string& message : BUILD_FAILURES) {
        if (shown.compare(before.size(), message.size() + NO_DICTIONARY.size(), message + NO_DICTIONARY) == 0) {
          failure = message;
        }
      }
      ASSERT_FALSE(failure.empty()) << "allocation " << k << ":\n" << shown;
      seen.insert(failure);
      ASSERT_EQ(shown.substr(0, before.size()), before) << "allocation " << k;
      ASSERT_EQ(shown.substr(before.size() + failure.size() + NO_DICTIONARY.size(), after.size()), after)
          << "allocation " << k;
      ASSERT_EQ(host.written("out.txt"), saved) << "allocation " << k;
    }
    if (jobs == 1) {
      EXPECT_EQ(seen.size(), BUILD_FAILURES.size()) << "every step's failure should have been met";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, BookBuildAllocations,
                         testing::Values(Book{"Latin", generated_book}, Book{"Utf8", generated_utf8_book}), book_name);

TEST(BuildAllocations, AFailedKeyboardBuildConsumesItsText) {
  // The text's lines look like menu replies; none of them may be taken as one.
  ScriptedInput keyboard = typed_then_failing({"1\n1\n5\nalpha\n4\n2\n", "9\n"});
  StringOutput screen;
  FakeHost host({});
  Console console(keyboard, true, screen);
  Session session(host, console);
  AllocationBudget budget{1, 0};
  session.allocation_budget = &budget;
  run_session(session);
  EXPECT_EQ(screen.text, MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + BUILD_FAILURES[0] + NO_DICTIONARY +
                             MAIN_MENU + FAREWELL);
}

// ---------------------------------------------------------------------------
// Allocations outside the build.

TEST(OtherAllocations, NoReadBufferEndsEachTextCommandWithAMessage) {
  FakeHost host({"1\n2\nbook.txt\n2\n3\n4\n5\n1\n1\n3\nkeyboard words\n"});
  host.files["book.txt"] = "some text.";
  Console console(host.console_input(), false, host.console_output());
  Session session(host, console);
  {
    // Only the read buffers of input files are this large.
    FailingAllocations no_large_blocks({.fail_all = true, .min_size = 64 * 1024});
    run_session(session);
  }
  EXPECT_EQ(host.shown(), MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED +  //
                              MAIN_MENU + NO_MEMORY_FOR_BUFFER +                  // 2
                              MAIN_MENU + NO_MEMORY_FOR_BUFFER +                  // 3
                              MAIN_MENU + NO_MEMORY_FOR_BUFFER +                  // 4
                              MAIN_MENU + NO_MEMORY_FOR_BUFFER + NO_DICTIONARY +  // 5
                              MAIN_MENU + INPUT_MENU + MAIN_MENU + ENTER_TEXT + "Dumite sa 2\n" + MAIN_MENU +
                              FAREWELL);
  EXPECT_EQ(host.written(REPORT_DOS_NAME), "<none>");
}

TEST(OtherAllocations, TheSortWithoutMemoryGivesTheSameOrder) {
  auto build = [](const std::string& text) {
    Dictionary d;
    EXPECT_TRUE(build_from_file(text, d));
    return d;
  };
  const std::string text = generated_book().substr(0, 6000);
  for (SortOrder first : {ALPHA_ASCENDING, ALPHA_DESCENDING}) {
    for (SortOrder second : {COUNT_ASCENDING, COUNT_DESCENDING, ALPHA_ASCENDING}) {
      Dictionary fast = build(text);
      sort_dictionary(fast, first);
      sort_dictionary(fast, second);
      Dictionary slow = build(text);
      {
        FailingAllocations nothing_at_all({.fail_all = true});
        sort_dictionary(slow, first);
        sort_dictionary(slow, second);
      }
      EXPECT_EQ(entries_of(slow), entries_of(fast));
    }
  }
}

// Without memory for the fast sorts, a vocabulary of 60000 words, their
// counts from a few values so that most compare equal by count: each order
// is the stable one (std::stable_sort, against the exchange sort's
// definition), from the order of first occurrence and after another sort.
TEST(OtherAllocations, TheSortWithoutMemoryIsStableOnALargeVocabulary) {
  std::mt19937 random(29);
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    const std::string word = "w" + std::to_string(random() % 1000000) + "x" + std::to_string(i);
    for (unsigned n = random() % 4 == 0 ? 1 + random() % 5 : 1; n > 0; --n) text += word + " ";
  }
  using Entry = std::pair<std::string, std::int64_t>;
  auto before = [](SortOrder order) -> bool (*)(const Entry&, const Entry&) {
    switch (order) {
      case ALPHA_ASCENDING:
        return [](const Entry& a, const Entry& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; };
      case ALPHA_DESCENDING:
        return [](const Entry& a, const Entry& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) > 0; };
      case COUNT_ASCENDING: return [](const Entry& a, const Entry& b) { return a.second < b.second; };
      default: return [](const Entry& a, const Entry& b) { return a.second > b.second; };
    }
  };
  for (SortOrder first : {UNSORTED, ALPHA_ASCENDING, ALPHA_DESCENDING}) {
    for (SortOrder second : {COUNT_ASCENDING, COUNT_DESCENDING, ALPHA_ASCENDING, ALPHA_DESCENDING}) {
      SCOPED_TRACE(testing::Message() << "sorts " << first << " then " << second);
      Dictionary d;
      ASSERT_TRUE(build_from_file(text, d));
      auto expected = entries_of(d);
      ASSERT_EQ(expected.size(), 60000u);
      if (first != UNSORTED) std::stable_sort(expected.begin(), expected.end(), before(first));
      std::stable_sort(expected.begin(), expected.end(), before(second));
      {
        FailingAllocations nothing_at_all({.fail_all = true});
        sort_dictionary(d, first);
        sort_dictionary(d, second);
      }
      ASSERT_EQ(entries_of(d), expected);
    }
  }
}

TEST(OtherAllocations, AFileThatCannotGetMemoryDoesNotOpenAndLeavesNoDescriptor) {
  const std::string path = make_temporary_file();
  ASSERT_FALSE(path.empty());
  const std::size_t descriptors = open_descriptors();
  Host& host = system_host();
  for (long k = 1;; ++k) {
    bool opened;
    long made;
    {
      FailingAllocations kth({.fail_at = k});
      opened = host.open_file(path.c_str()) != nullptr && host.create_file(path.c_str()) != nullptr;
      made = plan.made;
    }
    EXPECT_EQ(open_descriptors(), descriptors) << "allocation " << k;
    if (made < k) {
      EXPECT_TRUE(opened);
      break;
    }
    EXPECT_FALSE(opened) << "allocation " << k;
  }
  std::remove(path.c_str());
}

// Every allocation of a whole session, made to fail in turn: the session
// always ends with the farewell and exit status 0, and the file it saves at
// the end, after the failure, is whole.
TEST(OtherAllocations, AnyFailedAllocationInASessionEndsOnlyItsCommand) {
  const std::string session_input =
      "1\n2\nbook.txt\n2\n3\n4\n5\n7\n1\n8\n2\n6\nout.txt\n1\n1\n5\nkeyboard words words\n";
  const std::string book = "The cat saw THE dog.\r\nA dog, a cat!\n";
  auto run = [&](long fail_at, long* made) {
    FakeHost host({session_input});
    host.files["book.txt"] = book;
    host.console_out().text.reserve(1 << 16);  // the screen itself never runs out
    Console console(host.console_input(), false, host.console_output());
    Session session(host, console);
    int status;
    {
      FailingAllocations kth({.fail_at = fail_at});
      status = run_session(session);
      *made = plan.made;
    }
    EXPECT_EQ(status, 0) << "allocation " << fail_at;
    const std::string& shown = host.shown();
    EXPECT_TRUE(shown.size() >= FAREWELL.size() && shown.compare(shown.size() - FAREWELL.size(), FAREWELL.size(),
                                                                 FAREWELL) == 0)
        << "allocation " << fail_at << ":\n" << shown;
    return shown;
  };
  long total = 0;
  run(0, &total);
  ASSERT_GT(total, 5);
  for (long k = 1; k <= total; ++k) {
    long made = 0;
    run(k, &made);
    EXPECT_GE(made, k) << "the allocation that was to fail was never made";
  }
}

// ---------------------------------------------------------------------------
// A screen that cannot be written.

TEST(WriteErrors, NoReplyIsTakenOnceTheScreenCannotBeWritten) {
  // At a terminal the replies would keep coming; the program must not act on them.
  ScriptedInput keyboard = typed_then_failing({"1\n1\n3\nwords\n"});
  StringOutput screen;
  screen.full = true;
  FakeHost host({});
  Console console(keyboard, true, screen);
  Session session(host, console);
  EXPECT_EQ(run_session(session), 1);
  EXPECT_EQ(session.state.input_mode, INPUT_NONE);
}

// ---------------------------------------------------------------------------
// Read errors in the middle of an input file.

struct ReadErrorCase {
  const char* command;
  std::string shown_after_name;  // from the menu after the input choice to the end
};

class ReadErrors : public testing::TestWithParam<ReadErrorCase> {};

TEST_P(ReadErrors, EndTheCommandWithoutAResult) {
  const std::string book = generated_book();
  const auto size = static_cast<long>(book.size());
  for (long fail_after : {0L, 1L, 4096L, size / 2, size - 1}) {
    FakeHost host({std::string("1\n2\nbook.txt\n") + GetParam().command + "\n6\n9\n"});
    host.files["book.txt"] = book;
    host.fail_reading_after["book.txt"] = fail_after;
    const std::string shown = run_session_on(host);
    EXPECT_EQ(shown, MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + GetParam().shown_after_name)
        << "failing after " << fail_after << " bytes";
    EXPECT_EQ(host.written(REPORT_DOS_NAME), "<none>");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReadErrors,
    testing::Values(ReadErrorCase{"2", MAIN_MENU + READ_ERROR + MAIN_MENU + NO_DICTIONARY + MAIN_MENU + FAREWELL},
                    ReadErrorCase{"3", MAIN_MENU + READ_ERROR + MAIN_MENU + NO_DICTIONARY + MAIN_MENU + FAREWELL},
                    ReadErrorCase{"4", MAIN_MENU + READ_ERROR + MAIN_MENU + NO_DICTIONARY + MAIN_MENU + FAREWELL},
                    ReadErrorCase{"5", MAIN_MENU + READ_ERROR + NO_DICTIONARY + MAIN_MENU + NO_DICTIONARY + MAIN_MENU +
                                           FAREWELL}));

TEST(WriteErrors, AFullDiskIsReportedForTheReportAndTheDictionary) {
  FakeHost host({"1\n2\nbook.txt\n2\n5\n6\nout.txt\n9\n"});
  host.files["book.txt"] = "a b a";
  host.full_disk = true;
  const std::string shown = run_session_on(host);
  EXPECT_EQ(shown, MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED + MAIN_MENU + WRITE_ERROR + MAIN_MENU + BUILT +
                       MAIN_MENU + ENTER_SAVE_NAME + SAVE_OPENED + WRITE_ERROR +
                       MAIN_MENU + FAREWELL);
}

}  // namespace
