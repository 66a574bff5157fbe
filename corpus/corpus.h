// A corpus's dictionary: the entries of several dictionaries, each of one
// text or itself of several, merged as the characters they are. Words are
// taken in UTF-8 where any of them need it, a Windows-1251 text's words then
// converted, and each entry keeps its count and its range, the number of
// texts it occurs in. The entries stay in the order of their first
// appearance over the dictionaries in the order they were added, so the
// dictionary of a corpus cut into pieces, merged, is that of the whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary/word_hash.h"

/// One entry of a dictionary read back: a word of `length` bytes in UTF-8,
/// none of them zero, at `word`, with eight bytes readable past every whole
/// eight of it (as they are in a stored word); its count and its range.
struct ReadEntry {
  const char* word;
  std::size_t length;
  std::int64_t count;
  std::int64_t range;
};

/// Entries read back, a few thousand at a time: most words lie in the text
/// read, the others (unescaped, or too near the text's end) in `copies`,
/// each with eight zeros past it, where `copied` says (an entry, the offset
/// of its copy); place_copies() points those entries at them, once the
/// string no longer moves.
struct ReadBatch {
  std::vector<ReadEntry> entries;
  std::string copies;
  std::vector<std::pair<std::size_t, std::size_t>> copied;
  std::vector<std::uint64_t> hashes;  // of the entries, where the sink asks for them

  void place_copies() {
    for (const auto& [entry, at] : copied) entries[entry].word = copies.data() + at;
  }
  void clear() {
    entries.clear();
    copies.clear();
    copied.clear();
    hashes.clear();
  }
};

/// Where the entries of dictionaries read back go.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  /// Takes the batch's entries, which come after those taken before; the
  /// batch is left empty.
  virtual void take(ReadBatch& batch) = 0;
  /// The key under which the sink wants the batches' hashes made before they
  /// come (by the thread that read them); nullptr: it makes them itself.
  virtual const WordHashKey* hash_key() const { return nullptr; }
};

/// The hash of an entry's word: the build's, all 64 bits of its last
/// product kept.
std::uint64_t hash_of(const ReadEntry& entry, const WordHashKey& key);

class Corpus : public EntrySink {
 public:
  /// `utf8`: the words are taken in UTF-8, whatever their texts were;
  /// otherwise as they are, all of them being of Windows-1251 texts.
  explicit Corpus(bool utf8);
  /// The same, its words' hashes made under `key`.
  Corpus(bool utf8, const WordHashKey& key);
  Corpus(const Corpus&) = delete;
  Corpus& operator=(const Corpus&) = delete;

  /// Adds the dictionary of one text (or, where it keeps its ranges, of as
  /// many texts as they say): its counts, and a range of 1 for each entry
  /// that keeps none. Throws std::bad_alloc when memory runs out.
  void add(const Dictionary& dictionary);
  /// Adds entries as a dictionary read back gives them, in their order. A
  /// batch of many goes quicker than as many of one: the places of the
  /// entries further on are looked up in the index while the earlier ones
  /// are added.
  /// `hashes`, where given, are the entries' under this corpus's key. Where
  /// `sequences` is given, the number of each entry among all, the numbers
  /// of those that are new words are put in `firsts`.
  void add_entries(const ReadEntry* entries, std::size_t count, const std::uint64_t* hashes = nullptr,
                   const std::uint64_t* sequences = nullptr, std::vector<std::uint64_t>* firsts = nullptr);
  void take(ReadBatch& batch) override;
  /// From now on the words are in UTF-8: those taken so far are converted.
  void become_utf8();
  /// The merged dictionary, with its ranges; the corpus is empty after it.
  Dictionary take();

 private:
  // The index: open addressing, a slot the high half of the word's hash and
  // its entry plus one in its low half, 0 when empty; never fuller than half.
  // The hash is keyed afresh in every run, as a build's is, so that no
  // dictionary can be made whose words all share a slot.
  std::size_t find(const ReadEntry& entry, std::uint64_t hash) const;
  bool add_one(const ReadEntry& entry, std::uint64_t hash);
  void look_ahead(std::uint64_t hash, int stage) const;
  void index_entry(std::size_t entry, std::uint64_t hash);
  void index_all();

  Dictionary merged_;
  WordHashKey key_;
  std::vector<std::uint64_t> slots_;
  std::vector<std::uint64_t> hashes_;        // of every entry, for the index's growth
  std::vector<std::uint64_t> batch_hashes_;  // of the entries being added
  std::vector<ReadEntry> batch_;            // of a dictionary being added
  std::string batch_words_;                 // its words, each padded with eight zeros
};

/// The dictionary of one Windows-1251 text, its words converted to UTF-8 in
/// place; one in UTF-8 stays as it is. No two words become one, so the
/// entries stay. Throws std::bad_alloc when memory runs out.
void convert_to_utf8(Dictionary& dictionary);

/// Gives the dictionary of one text its ranges, 1 for every entry, where it
/// keeps none. Throws std::bad_alloc when memory runs out.
void count_as_one_text(Dictionary& dictionary);

/// Counts that are summed stop at the largest an entry holds.
inline std::int64_t sum_of(std::int64_t a, std::int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }
