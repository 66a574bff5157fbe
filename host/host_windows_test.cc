// The Windows host's files: raw bytes both ways, since text mode is the
// program's own business, and only files on a disk open as input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/host.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own under the system's temporary path, named after the test,
// so tests with different names don't meet each other's files.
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

  // Reads through the standard library rather than the host, so a fault in the host's writing
  // can't be hidden by a matching one in its reading. A file that can't be opened gives an empty
  // string.
  static std::string contents(const std::string& name) {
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

}  // namespace
