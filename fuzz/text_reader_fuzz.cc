// The text-mode decoder against a byte-at-a-time reference: the stream comes
// in pieces of a fuzzed size, the reader has a fuzzed block size, and the
// decoded text is taken out by blocks, bytes, peeks and line skips in turn.
// A stream that starts with a UTF-16 mark is decoded first in some runs, and
// kept as its bytes in others.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io/text_reader.h"
#include "fake_host.h"
#include "reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const TextMode mode = (data[0] & 1) != 0 ? TEXT_FILE : TEXT_CONSOLE;
  const std::size_t block_size = 1 + data[1] % 32;
  const std::size_t piece_size = 1 + data[2] % 32;
  // A read error after a fuzzed number of bytes, in some of the runs.
  const long fail_after = (data[0] & 2) != 0 ? static_cast<long>(data[0] >> 2) : -1;
  const std::string raw(reinterpret_cast<const char*>(data + 3), size - 3);
  const int utf16 = data[1] >> 5;  // 1: decoded, 2: kept as bytes
  const bool marked = raw.rfind("\xFF\xFE", 0) == 0 || raw.rfind("\xFE\xFF", 0) == 0;
  const std::string as_read = reference::text_as_read(raw, mode == TEXT_FILE);
  std::string expected = as_read;
  if (utf16 == 1) expected = reference::text_as_read(reference::decoded_if_utf16(raw), mode == TEXT_FILE);
  if (utf16 == 2 && marked) expected = raw;

  ScriptedInput stream({raw}, piece_size);
  stream.fail_after = fail_after;
  TextReader reader(stream, mode, block_size);
  if (utf16 == 1) reader.decode_utf16_after_mark();
  if (utf16 == 2) reader.keep_utf16_as_bytes();
  std::string got;
  for (std::size_t step = 0;; ++step) {
    bool more = true;
    switch (raw.empty() ? 0 : static_cast<unsigned char>(raw[step % raw.size()]) % 4) {
      case 0: {
        const unsigned char* block;
        std::size_t block_bytes;
        more = reader.next_block(&block, &block_bytes);
        if (more) {
          if (block_bytes == 0) std::abort();
          got.append(reinterpret_cast<const char*>(block), block_bytes);
        }
        break;
      }
      case 1: {
        int peeked = reader.peek_byte();
        int c = reader.read_byte();
        if (peeked != c) std::abort();
        more = c != END_OF_TEXT;
        if (more) got.push_back(static_cast<char>(c));
        break;
      }
      case 2: {
        int c = reader.read_byte();
        more = c != END_OF_TEXT;
        if (more) got.push_back(static_cast<char>(c));
        break;
      }
      default: {
        std::size_t line_end = expected.find('\n', got.size());
        bool ended_line = reader.skip_line();
        if (ended_line != (line_end != std::string::npos) && !reader.failed()) std::abort();
        // The skipped bytes are taken as the reference has them.
        if (ended_line) {
          got.append(expected, got.size(), line_end + 1 - got.size());
        } else {
          if (!reader.failed()) got.append(expected, got.size());
          more = false;
        }
        break;
      }
    }
    if (!more) break;
  }
  if (reader.failed()) {
    // A failed read ends the text early; what came before it is right. A
    // read that fails within the first two bytes leaves a mark untold, and
    // the bytes before it are read as they are.
    const bool right_so_far = expected.compare(0, got.size(), got) == 0 ||
                              (fail_after < 2 && as_read.compare(0, got.size(), got) == 0);
    if (fail_after < 0 || !right_so_far) std::abort();
  } else if (got != expected) {
    std::abort();
  }
  return 0;
}
