// A text read whole into one block of memory, for the analyses that read it
// where it lies. The block grows with realloc, which moves a large block by
// remapping its pages rather than copying them, so a text of hundreds of
// megabytes is not copied again at every doubling.
#pragma once

#include <cstddef>
#include <cstdint>

class TextSource;

class TextBlock {
 public:
  TextBlock() = default;
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;
  ~TextBlock();

  /// Reads the source to its end (a byte-order mark left out, the text mode
  /// applied) onto the end of the text, after a line end when the text
  /// already holds something, so that a text's end ends its last word;
  /// returns false when the source ended by a read error. Throws
  /// std::bad_alloc when memory runs out.
  bool append(TextSource& source);

  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  /// The byte-order marks left out before its texts, which vote for UTF-8
  /// as the dictionary's build counts them.
  std::uint64_t marks() const { return marks_; }

 private:
  void put(const unsigned char* bytes, std::size_t count);

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::uint64_t marks_ = 0;
};
