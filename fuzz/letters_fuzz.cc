// The reader's word rule and the character frequencies on any bytes. The
// first byte chooses digits or not; the rest is the text. Each word the rule
// reads lies in the text, after the one before, and folds to what one word
// alone folds to; the dictionary's counts add up to the words; and the
// characters counted in blocks of a size the second byte chooses are those
// of one block. The dictionary read as it comes, in parts of that size on
// one or three threads, is the one of the text read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "io/text_block.h"
#include "io/text_source.h"
#include "letters/char_frequencies.h"
#include "letters/reader_build.h"
#include "letters/reader_dictionary.h"
#include "letters/reader_words.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The text handed out in blocks of `block` bytes, as the keyboard's is.
class Blocks : public BlockSource {
 public:
  Blocks(const unsigned char* text, std::size_t size, std::size_t block) : text_(text), size_(size), block_(block) {}
  bool next_block(const unsigned char** data, std::size_t* size) override {
    if (at_ >= size_) return false;
    *data = text_ + at_;
    *size = std::min(block_, size_ - at_);
    at_ += *size;
    return true;
  }

 private:
  const unsigned char* text_;
  std::size_t size_;
  std::size_t block_;
  std::size_t at_ = 0;
};

bool same(const Dictionary& a, const Dictionary& b) {
  if (a.size != b.size || a.utf8 != b.utf8) return false;
  for (std::size_t i = 0; i < a.size; ++i) {
    if (std::strcmp(a.words[i], b.words[i]) != 0 || a.counts[i] != b.counts[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool digits = (data[0] & 1) != 0;
  const std::size_t block = 1 + data[1] % 97;
  const unsigned char* text = data + 2;
  const std::size_t length = size - 2;
  const LetterRule rule{letter_encoding_of(text, length), digits};

  ReaderWords words(text, length, rule);
  ReaderWord word;
  std::size_t after = 0;
  std::uint64_t count = 0;
  while (words.next(&word)) {
    check(word.start >= after && word.start < word.end && word.end <= length);
    after = word.end;
    ++count;
    // The same bytes alone read as one word, folded alike.
    const std::string folded(reinterpret_cast<const char*>(word.folded), word.folded_length);
    ReaderWords alone(text + word.start, word.end - word.start, rule);
    ReaderWord only;
    check(alone.next(&only));
    check(only.start == 0 && only.end == word.end - word.start);
    check(std::string(reinterpret_cast<const char*>(only.folded), only.folded_length) == folded);
    check(!alone.next(&only));
  }
  check(count_reader_words(text, length, rule).words == count);

  Dictionary dictionary;
  check(build_reader_dictionary(text, length, rule, dictionary) == BUILD_DONE);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < dictionary.size; ++i) total += static_cast<std::uint64_t>(dictionary.counts[i]);
  check(total == count);

  Blocks whole_blocks(text, length, block);
  TextSource whole_source(whole_blocks);
  TextBlock whole_text;
  check(whole_text.append(whole_source));
  const LetterRule whole_rule{letter_encoding_of(whole_text.data(), whole_text.size(), whole_text.marks()), digits};
  Dictionary read_whole;
  check(build_reader_dictionary(whole_text.data(), whole_text.size(), whole_rule, read_whole) == BUILD_DONE);
  Blocks part_blocks(text, length, block);
  TextSource part_source(part_blocks);
  reader_part_size = block;
  Dictionary in_parts;
  check(build_reader_dictionary(part_source, digits, (data[0] & 2) != 0 ? 3 : 1, in_parts) == BUILD_DONE);
  check(same(in_parts, read_whole));

  CharacterCounter whole;
  whole.add(text, length);
  CharacterCounter in_blocks;
  for (std::size_t at = 0; at < length; at += block) in_blocks.add(text + at, std::min(block, length - at));
  const std::vector<CharCount> expected = whole.finish(digits, digits);
  const std::vector<CharCount> got = in_blocks.finish(digits, digits);
  check(expected.size() == got.size());
  for (std::size_t i = 0; i < got.size(); ++i) check(got[i].code == expected[i].code && got[i].count == expected[i].count);
  return 0;
}
