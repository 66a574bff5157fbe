// The reader's word rule and the character frequencies on any bytes. The
// first byte chooses digits or not; the rest is the text. Each word the rule
// reads lies in the text, after the one before, and folds to what one word
// alone folds to; the dictionary's counts add up to the words; and the
// characters counted in blocks of a size the second byte chooses are those
// of one block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "letters/char_frequencies.h"
#include "letters/reader_dictionary.h"
#include "letters/reader_words.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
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
