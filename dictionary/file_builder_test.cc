// One thread's builder of many files, its room and its words' blocks kept
// from file to file, against a build of each file on its own: the same
// entries in the same order and the same encoding, whatever came before (a
// larger file or a smaller one, longer words or shorter, another encoding,
// a file that failed).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "awkward_text.h"
#include "dictionaries.h"
#include "dictionary/corpus_merge.h"
#include "dictionary/dictionary.h"

namespace {

struct FileCase {
  const char* what;
  std::string text;
  long fail_after = -1;  // the read fails past this many bytes
};

// Distinct words enough to grow the index well past its first slots.
std::string many_words(std::size_t count, const std::string& stem) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += stem + std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
  return text;
}

std::unique_ptr<TextSource> source_of(const FileCase& file) {
  auto input = std::make_unique<ScriptedInput>(std::vector<std::string>{file.text}, 4096);
  input->fail_after = file.fail_after;
  return std::make_unique<TextSource>(std::move(input));
}

TEST(FileBuilder, EachFileGivesTheDictionaryOfItsOwnBuild) {
  const std::vector<FileCase> files = {
      {"awkward bytes", make_text(1, 40000, 4096, false)},
      {"many words, Windows-1251", many_words(30000, "\xC4\xF3\xEC\xE0")},
      {"a few words after many", "the cat The CAT"},
      {"empty", ""},
      {"UTF-8 capitals", "\xD0\x94\xD1\x83\xD0\xBC\xD0\xB0 \xD0\xB4\xD1\x83\xD0\xBC\xD0\xB0 \xD0\x90\xD0\x91 ab"},
      {"a byte-order mark", "\xEF\xBB\xBF" "first word \xD0\x96"},
      {"stray bytes", "\xFF\xFE word \xC3 word"},
      {"a failed read", many_words(5000, "lost"), 9000},
      {"after the failure", make_text(2, 20000, 512, true)},
      {"many words, UTF-8", many_words(40000, "\xD0\x94\xD1\x83\xD0\xBC\xD0\xB0")},
      {"one long word", std::string(70000, 'q')},
      {"ASCII after UTF-8", many_words(300, "Word")},
  };
  FileBuilder builder;
  for (int round = 0; round < 2; ++round) {
    for (const FileCase& file : files) {
      SCOPED_TRACE(file.what);
      Dictionary alone;
      std::unique_ptr<TextSource> once = source_of(file);
      const BuildStatus expected = build_dictionary(*once, alone);
      std::unique_ptr<TextSource> again = source_of(file);
      ASSERT_EQ(builder.build(*again), expected);
      const Dictionary& built = builder.dictionary();
      EXPECT_EQ(entries_of(built), entries_of(alone));
      EXPECT_EQ(built.utf8, alone.utf8);
      EXPECT_EQ(built.words == nullptr, alone.words == nullptr);
      if (expected != BUILD_DONE) continue;
      bool ascii = true;
      for (const auto& [word, count] : entries_of(alone)) {
        for (const char byte : word) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
      }
      EXPECT_EQ(builder.ascii(), ascii);
    }
  }
}

}  // namespace
