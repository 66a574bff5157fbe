/*
 * Walks the text once, stretching each part from a least length to the nearest allowed cut, where
 * the next part starts.
 */
#include "segmentation/unicode_parts.h"

#include <cstring>

std::vector<TextPart> parts_of(const unsigned char* text, std::size_t size, const std::vector<std::size_t>& pieces,
                               unsigned jobs, PartCuts cuts, unsigned parts_per_job) {
  if (size == 0) return {{0, 0}};
  // The + 1 bounds the number of parts: 12,000,000 bytes, 2 jobs and 3 parts a job give 2,000,001,
  // so at most 6.
  const std::size_t wanted =
      jobs <= 1 ? size : std::max(unicode_part_size, size / (std::size_t{parts_per_job} * jobs) + 1);
  std::vector<TextPart> parts;
  std::size_t from = 0;
  while (from < size) {
    const std::size_t least = from + std::min(wanted, size - from);
    // The first piece end at or past the least end, and, nearer, a line feed.
    const auto piece = std::lower_bound(pieces.begin(), pieces.end(), least);
    std::size_t end = piece == pieces.end() ? size : *piece;
    if (cuts == CUT_AFTER_LINE_ENDS && least < end) {
      // Searches from the byte before `least`: a line feed there already ends a part of the least
      // length.
      const void* line_end = std::memchr(text + least - 1, '\n', end - least + 1);
      if (line_end != nullptr) end = static_cast<std::size_t>(static_cast<const unsigned char*>(line_end) - text) + 1;
    }
    parts.push_back({from, end});
    from = end;
  }
  return parts;
}
