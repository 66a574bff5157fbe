// The pieces of the dictionary's build on several threads, inside the
// dictionary module: a part of the text cut into its words, each word
// counted by the thread of its shard, and the shards laid out together.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "dictionary/dictionary.h"
#include "dictionary/entry_table.h"
#include "dictionary/utf8.h"
#include "dictionary/word_hash.h"
#include "host/host.h"

/// A distinct word of a part: where it first starts, its length up to a
/// zero byte in it (LONG_WORD: too long to say here, found again from the
/// bytes), its hash, and how often it comes in the part.
struct PartWord {
  static constexpr std::uint32_t LONG_WORD = 0xFFFFFFFFu;
  std::uint32_t start;
  std::uint32_t length;
  std::uint32_t hash;
  std::uint32_t count;
};

/// A part of a text, which ends at a separator or at a text's end; once
/// split, its bytes with A-Z folded, its votes for the encoding, and its
/// distinct words grouped by shard, each shard's in the order of the text: shard s's
/// from shard_start[s] to shard_start[s + 1].
struct Part {
  Part() = default;
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  ~Part();

  /// Room for `wanted` bytes and the eight past them that a word's last
  /// bytes are read with.
  bool reserve(std::size_t wanted);

  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::uint64_t offset = 0;  // where it starts in the whole text
  Utf8Counts votes;
  BuildStatus status = BUILD_DONE;
  PartWord* words = nullptr;
  std::size_t word_capacity = 0;
  std::size_t* shard_start = nullptr;
  std::size_t shards = 0;
  // The bytes of its distinct words, shard after shard and each shard's in
  // its order, one after the other, so that a shard's thread reads them in
  // a row: shard s's from grouped_start[s]. A LONG_WORD has none, and is
  // read from `bytes`.
  unsigned char* grouped = nullptr;
  std::size_t grouped_capacity = 0;
  std::size_t* grouped_start = nullptr;
  std::size_t grouped_shards = 0;
  // A part of a regular file still to be read, by the thread that splits
  // it: `from_size` bytes of `from` at `from_offset`.
  InputStream* from = nullptr;
  std::uint64_t from_offset = 0;
  std::size_t from_size = 0;
  // Once read: its text ended in it, at a byte 0x1A; what follows up to
  // `text_end` (a place in the whole text) is no text.
  bool ends_text = false;
  std::uint64_t text_end = 0;
};

/// The places of the whole text, from `from` up to `to`, that came after a
/// byte 0x1A ended their file's text: the parts that start there are left out.
struct TextCut {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

/// Whether `part` is counted after those before it moved `cut` where it
/// is; moves it on past a part that ends its text.
inline bool part_counts(const Part& part, TextCut& cut) {
  if (part.offset >= cut.from && part.offset < cut.to) return false;
  if (part.ends_text) cut = {part.offset + 1, part.text_end};
  return true;
}

/// What a thread splits a part with, kept from part to part.
struct Splitter {
  Splitter() = default;
  Splitter(const Splitter&) = delete;
  Splitter& operator=(const Splitter&) = delete;
  ~Splitter();

  PartWord* in_order = nullptr;  // the distinct words as they came, before they are grouped
  std::size_t word_capacity = 0;
  std::uint64_t* masks = nullptr;
  std::size_t mask_capacity = 0;
  std::uint32_t* slots = nullptr;  // the distinct words found so far, by hash: their number plus one
  std::size_t slot_capacity = 0;
};

/// Folds A-Z of the part, counts its votes, and finds, hashes and groups
/// its distinct words among `shards` shards.
void split_part(Part& part, Splitter& splitter, std::size_t shards, const WordHashKey& key);

/// The entries whose hashes fall in one shard, in the order of their first
/// occurrence, with where each first came in the whole text.
struct Shard {
  explicit Shard(AllocationBudget* budget) : table(entries, budget) {}
  Shard(const Shard&) = delete;
  Shard& operator=(const Shard&) = delete;
  ~Shard() {
    std::free(first_at);
    std::free(ranges);
  }

  Dictionary entries;
  EntryTable table;
  std::uint64_t* first_at = nullptr;
  std::size_t first_at_capacity = 0;
  // A corpus's: the number of texts each entry occurs in.
  std::int64_t* ranges = nullptr;
  std::size_t ranges_capacity = 0;
  BuildStatus status = BUILD_DONE;
};

/// Counts shard `which`'s words of `count` parts, part after part, but
/// those that `cut` (as it stood before them) leaves out.
void count_shard(Shard& shard, std::size_t which, const Part* parts, std::size_t count, std::uint64_t seed,
                 TextCut cut);

/// Runs task(k) for every k below `count` on threads and returns once all
/// have ended, task(k) where it can on the thread that counted shard k.
using ShardRunner = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

/// Gives every shard's words their final form (settle_word, as UTF-8 when
/// `utf8`) and merges the entries that became the same word, on the threads
/// of `run`: the one whose first occurrence came first keeps their counts,
/// the others' words are given back and left null. BUILD_DONE, or
/// BUILD_NO_MEMORY_WORDS_GROWTH. Not for a corpus's ranges, which do not add up.
BuildStatus settle_shards(std::unique_ptr<Shard>* shards, std::size_t count, bool utf8, AllocationBudget* budget,
                          const ShardRunner& run);

/// The shards' entries together in the order of their first occurrence,
/// laid out in `result` on a thread a shard, each word given its final form
/// first when `fold` (settle_shards on threads of their own), and those
/// merged into another, whose words are null, left out;
/// BUILD_DONE, or the step that found no memory. `with_ranges`: the shards'
/// ranges are laid out too, as the result's.
BuildStatus lay_out_shards(std::unique_ptr<Shard>* shards, std::size_t count, bool fold, bool utf8,
                           Dictionary& result, AllocationBudget* budget, bool with_ranges = false);

/// The shard of a word's hash among `shards`: by its high bits, as the
/// index's slot is by its low ones.
inline std::size_t shard_of(std::uint32_t hash, std::size_t shards) {
  return static_cast<std::size_t>((std::uint64_t{hash} * shards) >> 32);
}

/// Makes room for `wanted` elements in a block of malloc's, at least doubling it.
template <typename T>
bool grow_block(T*& block, std::size_t& capacity, std::size_t wanted) {
  if (wanted <= capacity) return true;
  const std::size_t larger = std::max(wanted, 2 * capacity);
  auto* grown = static_cast<T*>(std::realloc(block, larger * sizeof(T)));
  if (grown == nullptr) return false;
  block = grown;
  capacity = larger;
  return true;
}

/// How a regular file's text starts: with a mark of UTF-16 (it is read in
/// turn, as it is decoded), with a UTF-8 byte-order mark (left out), or
/// with neither; HEAD_READ_ERROR when its first bytes cannot be read.
enum FileHead { HEAD_BYTES, HEAD_UTF8_MARK, HEAD_UTF16, HEAD_READ_ERROR };
FileHead file_head(InputStream& file);

/// Where a part of `file` that reaches `from` ends: after the first
/// separator from there on (a CR is none), or at the file's end, `size`;
/// false on a read error.
bool find_cut(InputStream& file, std::uint64_t from, std::uint64_t size, std::uint64_t* end);

/// Builds the dictionary of one regular file on two threads, a half of it
/// each, byte for byte as one thread builds it; `taken` false, and nothing
/// done, for a file in UTF-16 or one too small to be worth a thread.
BuildStatus build_in_halves(InputStream& file, Dictionary& result, AllocationBudget* budget, bool* taken);

/// Runs task(k) for every k below `count`, each on a thread of its own but
/// the first, which the calling thread runs; a task whose thread cannot be
/// started runs on the calling thread.
void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& task);
