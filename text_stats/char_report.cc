#include "text_stats/char_report.h"

#include <algorithm>
#include <cstring>

#include "io/text_source.h"

namespace {
// Counts the bytes of one stretch of at most 2^32 - 1 bytes into `counts`.
// Eight bytes are read at once and taken apart by shifts, one to each of
// eight 32-bit tables, so that a run of one byte value does not wait on one
// counter and the tables stay small in the cache.
void count_stretch(const unsigned char* data, std::size_t size, ByteCounts& counts) {
  std::uint32_t partial[8][256] = {};
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, data + i, 8);
    for (int k = 0; k < 8; ++k) ++partial[k][(eight >> (8 * k)) & 0xFF];
  }
  for (; i < size; ++i) ++partial[0][data[i]];
  for (int b = 0; b < 256; ++b) {
    for (const auto& table : partial) counts[b] += table[b];
  }
}

}  // namespace

ByteCounts count_bytes(TextSource& source) {
  constexpr std::size_t STRETCH = std::size_t{1} << 30;  // well below what a 32-bit counter holds
  ByteCounts counts{};
  source.keep_utf16_as_bytes();
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
    for (std::size_t at = 0; at < size; at += STRETCH) count_stretch(data + at, std::min(STRETCH, size - at), counts);
  }
  return counts;
}
