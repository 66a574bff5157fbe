// How often each character of a decoded text occurs (--chars): one entry per
// code point of a UTF-8 text (a stray byte an entry of its own) or per byte
// of a Windows-1251 text, read as the character it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dictionary/dictionary.h"

struct CharCount {
  /// The code point, or STRAY_BYTE + the byte (letters/utf8_decoding.h) for
  /// a byte of a UTF-8 text that is no character.
  char32_t code;
  std::int64_t count;
};

/// Counts a text handed over in blocks, as UTF-8 and as bytes at once, since
/// which it is (as the dictionary decides: UTF-8 when its well-formed
/// sequences outnumber its stray bytes, or it has none) is known only at its
/// end. A sequence may be cut between two blocks.
class CharacterCounter {
 public:
  CharacterCounter();
  void add(const unsigned char* block, std::size_t size);
  /// The characters in the order of their first occurrence, once the text
  /// has ended. With `letters_only`, the letters of the reader's rule alone
  /// (0-9 among them with `digits`), each folded by the simple lower-case
  /// mapping.
  std::vector<CharCount> finish(bool letters_only, bool digits);
  /// A byte-order mark left out before the text: a vote for UTF-8, as the
  /// dictionary's build counts it.
  void add_mark() { ++marks_; }

 private:
  void count_as_utf8(const unsigned char* text, std::size_t size, std::uint64_t at);
  void count_code(char32_t code, std::uint64_t at);
  void count_bytes(const unsigned char* block, std::size_t size, std::uint64_t at);
  void note_first_bytes(const std::uint64_t* before, const unsigned char* block, std::size_t size, std::uint64_t at);

  // As bytes: their counts and where each first occurs, which are an ASCII
  // character's too, whatever the text turns out to be.
  std::uint64_t bytes_[256] = {};
  std::uint64_t first_at_[256] = {};
  std::uint64_t read_ = 0;
  // As UTF-8, the other characters: those below U+0800 and the stray bytes
  // counted in place, the others through slots numbering them in `large_`;
  // with where each first occurs.
  struct Seen {
    char32_t code;
    std::int64_t count;
    std::uint64_t first_at;
  };
  std::vector<Seen> small_;
  bool small_seen_[0x800] = {};
  void add_pairs(const unsigned char* text, std::size_t size, std::uint64_t at, std::uint64_t* used);
  void count_long_sequences(const unsigned char* text, std::size_t size, std::uint64_t at, std::uint64_t* used);
  static bool is_stray_at(const unsigned char* text, std::size_t size, std::size_t i);
  std::vector<std::uint32_t> pairs_;  // every pair of neighbouring bytes, made when first needed
  std::unordered_map<char32_t, std::uint32_t> slots_;  // the characters above U+07FF
  static constexpr std::uint64_t NEVER = ~std::uint64_t{0};
  std::uint64_t stray_counts_[256] = {};
  std::uint64_t stray_first_[256];  // NEVER for a byte not seen stray
  std::vector<Seen> large_;
  std::uint64_t well_formed_ = 0;
  std::uint64_t stray_ = 0;
  std::uint64_t marks_ = 0;
  unsigned char pending_[4] = {};  // the start of a sequence cut by a block's end
  std::size_t pending_size_ = 0;
};

/// Reorders the entries as the dictionary's sorts order words (by code
/// point for the alphabetical orders), equal entries keeping their order.
void sort_characters(std::vector<CharCount>& characters, SortOrder order);

/// Keeps the entries that occur at least `min_count` times, and of those the
/// first `top`.
void keep_characters(std::vector<CharCount>& characters, std::int64_t min_count, std::size_t top);
