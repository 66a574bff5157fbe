// The Windows host's files: raw bytes both ways, since text mode is the
// program's own business, and only files on a disk open as input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/windows_api.h"

#include "host/directory_listing.h"
#include "host/host.h"
#include "io/saved_file.h"

namespace {

namespace fs = std::filesystem;

class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("textan_") + test->name());
    // A run that ended before TearDown may have left the directory behind; create_directory
    // returns false for one that exists, and the assertion would then fail.
    fs::remove_all(dir);
    ASSERT_TRUE(fs::create_directory(dir));
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const char* name) const { return (dir / name).string(); }
  // The program's UTF-8 name of a file in the directory, and the system's.
  std::string utf8_path(const std::string& name) const { return dir.string() + "\\" + name; }
  fs::path system_path(const std::wstring& name) const { return dir / name; }

  static std::string contents(const fs::path& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Stops at 0 or a negative result alike, so a read error shows up as text that is too short.
  static std::string read_all(InputStream& in) {
    std::string text;
    unsigned char buffer[7];  // small, so that a file takes several reads
    for (long n; (n = in.read(buffer, sizeof buffer)) > 0;) {
      text.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    }
    return text;
  }

  fs::path dir;
};

constexpr char AWKWARD[] = "line\nCR LF\r\nlone CR\r\x1a after 0x1A\0\xff end";
// The explicit length keeps the embedded \0, where a bare pointer would end the string, and leaves
// out the literal's own terminator.
const std::string AWKWARD_BYTES(AWKWARD, sizeof AWKWARD - 1);

TEST_F(WindowsFiles, AreWrittenAndReadAsRawBytes) {
  const std::string name = path("raw.txt");
  std::unique_ptr<OutputStream> out = system_host().create_file(name.c_str());
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->write(AWKWARD_BYTES.data(), AWKWARD_BYTES.size()));
  ASSERT_TRUE(out->close());
  EXPECT_EQ(contents(name), AWKWARD_BYTES);

  std::unique_ptr<InputStream> in = system_host().open_file(name.c_str());
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(read_all(*in), AWKWARD_BYTES);
}

TEST_F(WindowsFiles, CreatingReplacesAnEarlierFile) {
  const std::string name = path("again.txt");
  // Longer than what follows: without truncation the file would read "newuch longer earlier
  // content". The unnamed stream closes at the end of the statement, before the host opens the
  // file.
  std::ofstream(name, std::ios::binary) << "a much longer earlier content";
  std::unique_ptr<OutputStream> out = system_host().create_file(name.c_str());
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->write("new", 3));
  ASSERT_TRUE(out->close());
  EXPECT_EQ(contents(name), "new");
}

TEST_F(WindowsFiles, OnlyFilesOpenAsInput) {
  fs::create_directory(dir / "sub");
  std::ofstream(path("empty.txt"), std::ios::binary);
  struct Case {
    std::string name;
    bool opens;
  };
  // An empty file still opens, while "nul" and "con" are Windows device names, not files on a
  // disk.
  const Case cases[] = {
      {path("sub"), false},
      {path("missing.txt"), false},
      {path("empty.txt"), true},
      {"nul", false},
      {"con", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(system_host().open_file(c.name.c_str()) != nullptr, c.opens) << c.name;
  }
  EXPECT_EQ(system_host().create_file(path("sub").c_str()), nullptr);
}

// Names reach the host in UTF-8 and the system as their UTF-16, whichever
// way the program goes to a file: created, saved over, read, compared, or
// found in a directory.
TEST_F(WindowsFiles, Utf8NamesReachTheFilesOfTheirUtf16) {
  const std::string book = "\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0.txt";  // книга.txt
  const std::string name = utf8_path(book);
  std::unique_ptr<OutputStream> out = system_host().create_file(name.c_str());
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->write("first", 5));
  ASSERT_TRUE(out->close());
  EXPECT_EQ(contents(system_path(L"\u043a\u043d\u0438\u0433\u0430.txt")), "first");

  std::unique_ptr<SavedFile> saved = create_saved_file(system_host(), name.c_str());
  ASSERT_NE(saved, nullptr) << system_host().save_failure();
  ASSERT_TRUE(saved->write("second", 6));
  EXPECT_TRUE(saved->close());

  std::unique_ptr<InputStream> in = system_host().open_file(name.c_str());
  ASSERT_NE(in, nullptr) << system_host().open_failure();
  EXPECT_EQ(read_all(*in), "second");
  EXPECT_TRUE(system_host().same_file(name.c_str(), utf8_path(".\\" + book).c_str()));

  const std::string folder = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // папка
  fs::create_directory(system_path(L"\u043f\u0430\u043f\u043a\u0430"));
  EXPECT_TRUE(is_directory(utf8_path(folder)));
  std::string reason;
  EXPECT_EQ(path_kind(utf8_path(folder), true, reason), PATH_DIRECTORY) << reason;
  std::vector<std::string> names;
  ASSERT_TRUE(list_directory(dir.string(), names, reason)) << reason;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{book, folder}));
}

// A Windows name may hold a lone surrogate, which the program has as its
// three bytes of UTF-8: the file opens by them, and a directory lists it so.
TEST_F(WindowsFiles, ALoneSurrogateInANameStillReachesItsFile) {
  const std::wstring lone = std::wstring(L"lone") + wchar_t(0xD800) + L".txt";
  const std::string utf8 = "lone\xED\xA0\x80.txt";
  {
    std::ofstream file(system_path(lone), std::ios::binary);
    if (!(file << "text" << std::flush)) GTEST_SKIP() << "this system keeps no lone surrogate in a file name (Wine)";
  }
  std::unique_ptr<InputStream> in = system_host().open_file(utf8_path(utf8).c_str());
  ASSERT_NE(in, nullptr) << system_host().open_failure();
  EXPECT_EQ(read_all(*in), "text");
  std::vector<std::string> names;
  std::string reason;
  ASSERT_TRUE(list_directory(dir.string(), names, reason)) << reason;
  EXPECT_EQ(names, std::vector<std::string>{utf8});
}

// Every failure to open or to save names its reason in the words the POSIX
// build's system gives.
TEST_F(WindowsFiles, FailuresSayWhy) {
  fs::create_directory(dir / "sub");
  struct Case {
    std::string name;
    const char* reason;
  };
  const Case inputs[] = {
      {path("missing.txt"), "No such file or directory"},
      {path("no\\such\\folder.txt"), "No such file or directory"},
      {path("sub"), "Is a directory"},
      {"nul", "Not a regular file"},
  };
  for (const Case& c : inputs) {
    EXPECT_EQ(system_host().open_file(c.name.c_str()), nullptr) << c.name;
    EXPECT_EQ(system_host().open_failure(), c.reason) << c.name;
  }
  const Case outputs[] = {
      {path("no\\such\\folder.txt"), "No such file or directory"},
      {path("sub"), "Permission denied"},
  };
  for (const Case& c : outputs) {
    EXPECT_EQ(create_saved_file(system_host(), c.name.c_str()), nullptr) << c.name;
    EXPECT_EQ(system_host().save_failure(), c.reason) << c.name;
  }
}

// textan.exe, beside the folder of this test program, run with `arguments`
// after its name; what it wrote to standard error, and its exit code.
struct ChildResult {
  std::string errors;
  DWORD exit_code = 0;
};

bool run_textan(const std::wstring& arguments, ChildResult& result) {
  std::wstring program(MAX_PATH, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  program = (fs::path(program).parent_path().parent_path() / L"textan.exe").wstring();
  std::wstring command = L"\"" + program + L"\" " + arguments;

  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return false;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &child) != 0;
  CloseHandle(write_end);
  if (started) {
    char buffer[512];
    for (DWORD n = 0; ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0;) result.errors.append(buffer, n);
    WaitForSingleObject(child.hProcess, 10000);
    GetExitCodeProcess(child.hProcess, &result.exit_code);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  CloseHandle(read_end);
  return started;
}

// A command line is UTF-16 that need not be well formed: a lone surrogate in
// a file's name comes to the program as its three bytes, and the error names
// the file by them.
TEST(WindowsCommandLine, ALoneSurrogateInAnArgumentIsNamedByItsThreeBytes) {
  ChildResult result;
  const std::wstring name = std::wstring(L"lone") + wchar_t(0xD800) + L".txt";
  ASSERT_TRUE(run_textan(L"-w " + name, result)) << "textan.exe did not start";
  EXPECT_EQ(result.exit_code, 1u);
  EXPECT_NE(result.errors.find("textan: lone\xED\xA0\x80.txt: No such file or directory\n"), std::string::npos)
      << testing::PrintToString(result.errors);
}

}  // namespace
