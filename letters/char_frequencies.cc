#include "letters/char_frequencies.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "dictionary/windows_1251.h"
#include "letters/letter_table.h"
#include "letters/utf8_decoding.h"

namespace {

bool is_rule_letter(char32_t code, bool digits) {
  if (code < 0x80) return ((code | 0x20) >= 'a' && (code | 0x20) <= 'z') || (digits && code >= '0' && code <= '9');
  if (code >= STRAY_BYTE) return false;
  return code < 0x800 ? small_letters().letter[code] : is_unicode_letter(code);
}

char32_t lower_of(char32_t code) { return code < 0x800 ? small_letters().lower[code] : simple_lower_case(code); }

// The bytes a sequence that starts with `lead` takes; 0 for no lead.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// True when the `size` bytes at `text`, fewer than their lead asks for, can
// still become a well-formed sequence.
bool cut_short(const unsigned char* text, std::size_t size) {
  if (size >= sequence_length(text[0])) return false;
  unsigned char padded[4] = {text[0], 0x80, 0x80, 0x80};
  for (std::size_t i = 1; i < size; ++i) padded[i] = text[i];
  // Continuations after it that would be well-formed: the ones the text has
  // must be what the lead allows, which a decoding with the rest made up tells.
  for (unsigned char last : {0x80, 0x90, 0xA0, 0xBF}) {
    for (std::size_t i = size; i < 4; ++i) padded[i] = last;
    if (decode_utf8(padded, sequence_length(text[0])).bytes > 1) return true;
  }
  return false;
}

}  // namespace

CharacterCounter::CharacterCounter() : small_(0x800, Seen{0, 0, 0}) { std::fill(std::begin(stray_first_), std::end(stray_first_), NEVER); }

void CharacterCounter::count_code(char32_t code, std::uint64_t at) {
  if (code < 0x800) {
    if (!small_seen_[code]) {
      small_seen_[code] = true;
      small_[code].first_at = at;
    }
    ++small_[code].count;
    return;
  }
  if (code >= STRAY_BYTE) {
    const std::size_t byte = code - STRAY_BYTE;
    if (stray_first_[byte] == NEVER) stray_first_[byte] = at;
    ++stray_counts_[byte];
    return;
  }
  // A map for the characters above U+07FF, the few that most texts have.
  std::uint32_t& slot = slots_[code];
  if (slot == 0) {
    large_.push_back({code, 0, at});
    slot = static_cast<std::uint32_t>(large_.size());
  }
  ++large_[slot - 1].count;
}

// A stretch of a UTF-8 text, its characters at its edges whole. Each
// two-byte character is a lead byte (0xC2-0xDF) with a continuation byte
// (0x80-0xBF) after it, and every such pair is one, stray bytes or not: a
// lead is never part of another sequence. So their counts are those of these
// pairs of bytes, counted for every pair of neighbours without a branch, as
// are the bytes' counts, each byte but the first being the second of a pair.
// The characters of three and four bytes are decoded where their leads
// (0xE0-0xF4) are, and the stray bytes are what is left of each byte's count.
void CharacterCounter::count_as_utf8(const unsigned char* text, std::size_t size, std::uint64_t at) {
  if (size == 0) return;
  // A stretch of ASCII alone, as English texts are, is its bytes.
  std::uint64_t high = 0;
  std::size_t k = 0;
  for (; k + 8 <= size; k += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text + k, 8);
    high |= eight;
  }
  for (; k < size; ++k) high |= text[k];
  if ((high & 0x8080808080808080ULL) == 0) {
    count_bytes(text, size, at);
    return;
  }
  std::uint64_t before[256];
  std::copy(std::begin(bytes_), std::end(bytes_), before);
  std::uint64_t used[256] = {};  // the bytes that are part of a character of two bytes or more
  if (pairs_.empty()) pairs_.resize(0x10000);
  std::uint32_t* const pairs = pairs_.data();
  ++bytes_[text[0]];
  // 32-bit counts, for less than 4 GiB at a time, keep the table small in the cache.
  for (std::size_t from = 0; from + 1 < size; from += std::size_t{1} << 31) {
    std::memset(pairs, 0, 0x10000 * sizeof(std::uint32_t));
    const std::size_t last = std::min(size - 1, from + (std::size_t{1} << 31));
    for (std::size_t i = from; i < last; ++i) ++pairs[text[i] << 8 | text[i + 1]];
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) bytes_[second] += pairs[first << 8 | second];
    }
    add_pairs(text, size, at, used);
  }
  count_long_sequences(text, size, at, used);
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const std::uint64_t strays = bytes_[b] - before[b] - used[b];
    if (strays == 0) continue;
    stray_ += strays;
    stray_counts_[b] += strays;
    if (stray_first_[b] != NEVER) continue;
    for (std::size_t i = 0; i < size; ++i) {
      if (text[i] == b && is_stray_at(text, size, i)) {
        stray_first_[b] = at + i;
        break;
      }
    }
  }
  note_first_bytes(before, text, size, at);
}

// The two-byte characters among the pairs counted, and where those seen for
// the first time first occur.
void CharacterCounter::add_pairs(const unsigned char* text, std::size_t size, std::uint64_t at, std::uint64_t* used) {
  const std::uint32_t* const pairs = pairs_.data();
  for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
    for (unsigned next = 0; next < 0x40; ++next) {
      const std::uint32_t added = pairs[lead << 8 | 0x80 | next];
      if (added == 0) continue;
      used[lead] += added;
      used[0x80 | next] += added;
      well_formed_ += added;
      const unsigned code = (lead & 0x1F) << 6 | next;
      small_[code].count += static_cast<std::int64_t>(added);
      if (small_seen_[code]) continue;
      // Seen for the first time in this stretch: where.
      small_seen_[code] = true;
      for (const unsigned char* p = text; (p = static_cast<const unsigned char*>(std::memchr(p, static_cast<int>(lead),
                                                                   size - 1 - static_cast<std::size_t>(p - text))));
           ++p) {
        if (p[1] == (0x80 | next)) {
          small_[code].first_at = at + static_cast<std::uint64_t>(p - text);
          break;
        }
      }
    }
  }
}

// The characters of three and four bytes, where their leads are.
void CharacterCounter::count_long_sequences(const unsigned char* text, std::size_t size, std::uint64_t at,
                                            std::uint64_t* used) {
  constexpr std::uint64_t TOPS = 0x8080808080808080ULL;
  for (std::size_t i = 0; i < size; ++i) {
    // Eight at a time while none of them is 0xE0 or above (its top three
    // bits set) with a continuation byte (top bits 10) after it.
    while (i + 9 <= size) {
      std::uint64_t eight;
      std::uint64_t after;
      std::memcpy(&eight, text + i, 8);
      std::memcpy(&after, text + i + 1, 8);
      if ((eight & eight << 1 & eight << 2 & after & ~(after << 1) & TOPS) != 0) break;
      i += 8;
    }
    if (i >= size) break;
    if (text[i] < 0xE0 || text[i] > 0xF4) continue;
    const DecodedCharacter c = decode_utf8(text + i, size - i);
    if (c.code >= STRAY_BYTE) continue;  // left to the strays
    ++well_formed_;
    count_code(c.code, at + i);
    for (std::size_t k = 0; k < c.bytes; ++k) ++used[text[i + k]];
    i += c.bytes - 1;
  }
}

// Whether byte `i` of a stretch whose characters are whole at its edges is
// a stray one.
bool CharacterCounter::is_stray_at(const unsigned char* text, std::size_t size, std::size_t i) {
  const unsigned char byte = text[i];
  if (byte < 0x80) return false;
  if (byte >= 0xC2 && byte <= 0xDF) return i + 1 >= size || (text[i + 1] & 0xC0) != 0x80;
  if (byte >= 0xE0 && byte <= 0xF4) return decode_utf8(text + i, size - i).bytes == 1;
  if (byte > 0xBF) return true;
  // A continuation byte: of a two-byte lead just before it, or of a longer
  // sequence's lead up to three back.
  if (i >= 1 && text[i - 1] >= 0xC2 && text[i - 1] <= 0xDF) return false;
  for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
    const unsigned char lead = text[i - back];
    if (lead >= 0xE0 && lead <= 0xF4 && decode_utf8(text + i - back, size - i + back).bytes > back) return false;
  }
  return true;
}

// Each byte value's count, and where it first occurs: looked for only in a
// stretch where it turns up for the first time. `at` is where the stretch
// starts in the text.
void CharacterCounter::count_bytes(const unsigned char* block, std::size_t size, std::uint64_t at) {
  // Four tables in turn, so that a run of one byte value does not wait on
  // one counter.
  constexpr std::size_t STRETCH = std::size_t{1} << 30;  // well below what a 32-bit counter holds
  std::uint64_t before[256];
  std::copy(std::begin(bytes_), std::end(bytes_), before);
  for (std::size_t from = 0; from < size; from += STRETCH) {
    const std::size_t end = std::min(size, from + STRETCH);
    std::uint32_t partial[4][256] = {};
    std::size_t i = from;
    for (; i + 4 <= end; i += 4) {
      ++partial[0][block[i]];
      ++partial[1][block[i + 1]];
      ++partial[2][block[i + 2]];
      ++partial[3][block[i + 3]];
    }
    for (; i < end; ++i) ++partial[0][block[i]];
    for (int b = 0; b < 256; ++b) bytes_[b] += partial[0][b] + partial[1][b] + partial[2][b] + partial[3][b];
  }
  note_first_bytes(before, block, size, at);
}

void CharacterCounter::note_first_bytes(const std::uint64_t* before, const unsigned char* block, std::size_t size,
                                        std::uint64_t at) {
  for (int b = 0; b < 256; ++b) {
    if (before[b] != 0 || bytes_[b] == 0) continue;
    const void* found = std::memchr(block, b, size);
    first_at_[b] = at + static_cast<std::uint64_t>(static_cast<const unsigned char*>(found) - block);
  }
}

void CharacterCounter::add(const unsigned char* block, std::size_t size) {
  if (size == 0) return;
  const std::uint64_t at = read_;
  read_ += size;
  // A sequence cut by the last block's end: its bytes and this block's first.
  std::size_t from = 0;
  if (pending_size_ > 0) {
    unsigned char joined[8];
    std::copy(pending_, pending_ + pending_size_, joined);
    const std::size_t taken = std::min<std::size_t>(4, size);
    std::copy(block, block + taken, joined + pending_size_);
    const std::size_t joined_size = pending_size_ + taken;
    if (cut_short(joined, joined_size)) {
      std::copy(joined, joined + joined_size, pending_);
      pending_size_ = joined_size;
      count_bytes(block, size, at);
      return;
    }
    std::size_t i = 0;
    while (i < pending_size_) {
      const DecodedCharacter c = decode_utf8(joined + i, joined_size - i);
      if (c.code >= STRAY_BYTE) {
        ++stray_;
      } else {
        ++well_formed_;
      }
      // Its ASCII bytes are counted as bytes.
      if (c.code >= 0x80) count_code(c.code, at - pending_size_ + i);
      i += c.bytes;
    }
    from = i - pending_size_;
    pending_size_ = 0;
  }
  // The last bytes may be the start of a sequence that the next block ends.
  std::size_t end = size;
  for (std::size_t back = 1; back <= 3 && back <= size - from; ++back) {
    if (sequence_length(block[size - back]) > back && cut_short(block + size - back, back)) {
      end = size - back;
      break;
    }
  }
  count_bytes(block, from, at);
  count_as_utf8(block + from, end - from, at + from);
  count_bytes(block + end, size - end, at + end);
  std::copy(block + end, block + size, pending_);
  pending_size_ = size - end;
}

std::vector<CharCount> CharacterCounter::finish(bool letters_only, bool digits) {
  // A sequence that the text's end cut short: stray bytes.
  for (std::size_t i = 0; i < pending_size_; ++i) {
    ++stray_;
    count_code(STRAY_BYTE + pending_[i], read_ - pending_size_ + i);
  }
  pending_size_ = 0;
  std::vector<Seen> seen;
  if (well_formed_ + marks_ > stray_ || stray_ == 0) {
    for (char32_t b = 0; b < 0x80; ++b) {
      if (bytes_[b] != 0) seen.push_back({b, static_cast<std::int64_t>(bytes_[b]), first_at_[b]});
    }
    for (char32_t code = 0x80; code < 0x800; ++code) {
      if (small_[code].count != 0) seen.push_back({code, small_[code].count, small_[code].first_at});
    }
    seen.insert(seen.end(), large_.begin(), large_.end());
    for (int b = 0; b < 256; ++b) {
      if (stray_counts_[b] != 0) {
        seen.push_back({STRAY_BYTE + static_cast<char32_t>(b), static_cast<std::int64_t>(stray_counts_[b]), stray_first_[b]});
      }
    }
  } else {
    // Windows-1251: each byte as its character; 0x98, which stands for none,
    // as itself.
    for (int b = 0; b < 256; ++b) {
      if (bytes_[b] == 0) continue;
      const auto byte = static_cast<unsigned char>(b);
      const char32_t code = byte == 0x98 ? STRAY_BYTE + 0x98 : windows_1251_code_point(byte);
      seen.push_back({code, static_cast<std::int64_t>(bytes_[b]), first_at_[b]});
    }
  }
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.first_at < b.first_at; });
  // With letters_only, the letters folded: entries that fold alike are one,
  // where the first was.
  std::vector<CharCount> read;
  std::unordered_map<char32_t, std::size_t> entry_of;
  for (const Seen& c : seen) {
    if (letters_only && !is_rule_letter(c.code, digits)) continue;
    const char32_t code = letters_only ? lower_of(c.code) : c.code;
    auto [at, added] = entry_of.emplace(code, read.size());
    if (added) read.push_back({code, 0});
    read[at->second].count += c.count;
  }
  return read;
}

void sort_characters(std::vector<CharCount>& characters, SortOrder order) {
  auto by = [&](auto before) { std::stable_sort(characters.begin(), characters.end(), before); };
  switch (order) {
    case ALPHA_ASCENDING: return by([](const CharCount& a, const CharCount& b) { return a.code < b.code; });
    case ALPHA_DESCENDING: return by([](const CharCount& a, const CharCount& b) { return a.code > b.code; });
    case COUNT_ASCENDING: return by([](const CharCount& a, const CharCount& b) { return a.count < b.count; });
    case COUNT_DESCENDING: return by([](const CharCount& a, const CharCount& b) { return a.count > b.count; });
    case RANGE_ASCENDING:
    case RANGE_DESCENDING:  // the characters of the text have no range
    case UNSORTED: return;
  }
}

void keep_characters(std::vector<CharCount>& characters, std::int64_t min_count, std::size_t top) {
  std::erase_if(characters, [&](const CharCount& c) { return c.count < min_count; });
  if (characters.size() > top) characters.resize(top);
}
