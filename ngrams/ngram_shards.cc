#include "ngrams/ngram_shards.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "ngrams/tasks.h"

namespace {

constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ULL;
constexpr std::uint32_t NOT_FIRST = UINT32_MAX;

// The shard of a hash: by its high bits, as a slot is by its low ones.
std::size_t shard_of(std::uint64_t hash, std::size_t shards) {
  return static_cast<std::size_t>(((hash >> 32) * shards) >> 32);
}

struct Slot {
  std::uint64_t key;
  std::uint32_t entry;  // its number + 1; 0: a free slot
};

// An open-addressed index of 64-bit keys, each a hash or the key itself.
struct KeyIndex {
  std::vector<Slot> slots;
  std::size_t mask = 0;

  void grow(std::size_t held) {
    if (!slots.empty() && held * 4 <= slots.size() * 3) return;
    std::vector<Slot> old(slots.empty() ? 1024 : slots.size() * 2, Slot{});
    old.swap(slots);
    mask = slots.size() - 1;
    for (const Slot& kept : old) {
      if (kept.entry == 0) continue;
      std::size_t slot = spread(kept.key) & mask;
      while (slots[slot].entry != 0) slot = (slot + 1) & mask;
      slots[slot] = kept;
    }
  }
  static std::uint64_t spread(std::uint64_t key) {
    const std::uint64_t mixed = key * MIX;
    return mixed ^ (mixed >> 32);
  }
};

// A part's words as the word shards take them, and the number each gets in
// common with the other parts'.
struct PartWords {
  std::vector<std::uint32_t> by_shard;
  std::vector<std::size_t> shard_start;
  std::vector<std::uint32_t> common;
};

// Things 0 to size - 1 grouped by their shard, each group in their order:
// shard s's from shard_start[s] to shard_start[s + 1] in by_shard.
template <typename ShardOf>
void group(std::size_t size, std::size_t shards, ShardOf shard_of_thing, std::vector<std::uint32_t>& by_shard,
           std::vector<std::size_t>& shard_start) {
  shard_start.assign(shards + 1, 0);
  for (std::size_t k = 0; k < size; ++k) ++shard_start[shard_of_thing(k) + 1];
  for (std::size_t s = 0; s < shards; ++s) shard_start[s + 1] += shard_start[s];
  std::vector<std::size_t> next(shard_start.begin(), shard_start.end() - 1);
  by_shard.resize(size);
  for (std::size_t k = 0; k < size; ++k) by_shard[next[shard_of_thing(k)]++] = static_cast<std::uint32_t>(k);
}

void group_words(NgramCounter& counter, std::size_t shards, PartWords& part) {
  counter.finish();
  const std::size_t size = counter.words();
  group(
      size, shards,
      [&](std::size_t k) { return shard_of(counter.word_hash(static_cast<std::uint32_t>(k)), shards); },
      part.by_shard, part.shard_start);
  part.common.assign(size, 0);
}

// The words of one word shard numbered part after part: the same bytes get
// the same number in every part, shard s's numbers being s, s + shards, ...
void number_words(std::size_t which, std::size_t shards, const std::vector<std::unique_ptr<NgramCounter>>& counters,
                  std::vector<PartWords>& parts) {
  struct Known {
    std::uint32_t part;
    std::uint32_t number;
  };
  std::vector<Known> known;
  KeyIndex index;
  index.grow(0);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    PartWords& part = parts[p];
    const NgramCounter& counter = *counters[p];
    for (std::size_t i = part.shard_start[which]; i < part.shard_start[which + 1]; ++i) {
      const std::uint32_t k = part.by_shard[i];
      const std::uint64_t hash = counter.word_hash(k);
      for (std::size_t slot = KeyIndex::spread(hash) & index.mask;; slot = (slot + 1) & index.mask) {
        const Slot held = index.slots[slot];
        if (held.entry == 0) {
          if (known.size() >= (UINT32_MAX - which) / shards) throw std::bad_alloc();
          known.push_back({static_cast<std::uint32_t>(p), k});
          part.common[k] = static_cast<std::uint32_t>((known.size() - 1) * shards + which);
          index.slots[slot] = {hash, static_cast<std::uint32_t>(known.size())};
          index.grow(known.size());
          break;
        }
        const Known& first = known[held.entry - 1];
        if (held.key == hash && counters[first.part]->word(first.number) == counter.word(k)) {
          part.common[k] = static_cast<std::uint32_t>((held.entry - 1) * shards + which);
          break;
        }
      }
    }
  }
}

// A sequence's words by their common numbers.
struct CommonSequence {
  const std::uint32_t* numbers;
  const std::uint32_t* common;
  unsigned n;
  std::uint32_t operator[](unsigned j) const { return common[numbers[j]]; }
};

CommonSequence common_sequence(const NgramCounter& counter, const PartWords& words, std::size_t k) {
  return {counter.sequence(k), words.common.data(), counter.words_in_sequence()};
}

// Two words are their own key, as their common numbers; more are told by
// their hash, and then by their numbers.
std::uint64_t key_of(const CommonSequence& sequence) {
  if (sequence.n == 2) return std::uint64_t{sequence[0]} << 32 | sequence[1];
  std::uint64_t hash = sequence.n;
  for (unsigned j = 0; j < sequence.n; ++j) {
    hash = (hash ^ sequence[j]) * MIX;
    hash ^= hash >> 29;
  }
  return hash ^ (hash >> 32);
}

bool same_sequence(const CommonSequence& a, const CommonSequence& b) {
  for (unsigned j = 0; j < a.n; ++j) {
    if (a[j] != b[j]) return false;
  }
  return true;
}

// A part's sequences as the shards take them.
struct PartSequences {
  std::vector<std::uint64_t> keys;
  // The sequences grouped by shard, each group in the part's order: shard
  // s's from shard_start[s] to shard_start[s + 1].
  std::vector<std::uint32_t> by_shard;
  std::vector<std::size_t> shard_start;
  // For each sequence the part was the first to find, its entry in its
  // shard; NOT_FIRST for the others.
  std::vector<std::uint32_t> entry;
};

void group_by_shard(const NgramCounter& counter, const PartWords& words, std::size_t shards, PartSequences& part) {
  const std::size_t size = counter.sequences();
  if (size >= NOT_FIRST) throw std::bad_alloc();
  part.keys.resize(size);
  for (std::size_t k = 0; k < size; ++k) part.keys[k] = key_of(common_sequence(counter, words, k));
  group(
      size, shards, [&](std::size_t k) { return shard_of(KeyIndex::spread(part.keys[k]), shards); }, part.by_shard,
      part.shard_start);
  part.entry.assign(size, NOT_FIRST);
}

struct Entry {
  std::uint32_t part;
  std::uint32_t place;  // among the part's sequences
  std::int64_t count;
};

// The sequences of one shard, in the order they were first found.
struct SequenceShard {
  std::vector<Entry> entries;
  // How many sequences each part was the first to find here.
  std::vector<std::size_t> firsts;

  void count(std::size_t which, const std::vector<std::unique_ptr<NgramCounter>>& counters,
             const std::vector<PartWords>& words, std::vector<PartSequences>& parts) {
    firsts.assign(parts.size(), 0);
    KeyIndex index;
    index.grow(0);
    const bool pair = counters[0]->words_in_sequence() == 2;
    // A slot a few sequences ahead is fetched from memory meanwhile.
    constexpr std::size_t AHEAD = 8;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      PartSequences& part = parts[p];
      const NgramCounter& counter = *counters[p];
      const std::size_t from = part.shard_start[which];
      const std::size_t to = part.shard_start[which + 1];
      for (std::size_t i = from; i < to; ++i) {
        if (i + AHEAD < to) {
          __builtin_prefetch(&index.slots[KeyIndex::spread(part.keys[part.by_shard[i + AHEAD]]) & index.mask]);
        }
        const std::uint32_t k = part.by_shard[i];
        const std::uint64_t key = part.keys[k];
        for (std::size_t slot = KeyIndex::spread(key) & index.mask;; slot = (slot + 1) & index.mask) {
          const Slot held = index.slots[slot];
          if (held.entry == 0) {
            if (entries.size() >= NOT_FIRST - 1) throw std::bad_alloc();
            entries.push_back({static_cast<std::uint32_t>(p), k, counter.count_of(k)});
            part.entry[k] = static_cast<std::uint32_t>(entries.size() - 1);
            ++firsts[p];
            index.slots[slot] = {key, static_cast<std::uint32_t>(entries.size())};
            index.grow(entries.size());
            break;
          }
          Entry& known = entries[held.entry - 1];
          if (held.key == key &&
              (pair || same_sequence(common_sequence(*counters[known.part], words[known.part], known.place),
                                     common_sequence(counter, words[p], k)))) {
            known.count += counter.count_of(k);
            break;
          }
        }
      }
    }
  }
};

}  // namespace

void gather_ngrams(std::vector<std::unique_ptr<NgramCounter>>& counters, unsigned jobs, bool utf8, Dictionary& result) {
  if (counters.size() == 1) {
    counters[0]->take(result, utf8);
    counters.clear();
    return;
  }
  const std::size_t shards = jobs > 1 ? jobs : 1;
  // The words numbered in common first, so that the shards tell sequences
  // of different parts apart by their numbers alone.
  std::vector<PartWords> words(counters.size());
  run_tasks(words.size(), jobs, [&](std::size_t p) { group_words(*counters[p], shards, words[p]); });
  run_tasks(shards, jobs, [&](std::size_t s) { number_words(s, shards, counters, words); });
  for (PartWords& part : words) {
    std::vector<std::uint32_t>().swap(part.by_shard);
    std::vector<std::size_t>().swap(part.shard_start);
  }
  std::vector<PartSequences> parts(counters.size());
  run_tasks(parts.size(), jobs, [&](std::size_t p) { group_by_shard(*counters[p], words[p], shards, parts[p]); });
  std::vector<SequenceShard> counted(shards);
  run_tasks(shards, jobs, [&](std::size_t s) { counted[s].count(s, counters, words, parts); });

  // The parts' sequences in blocks, and where each block's first-found
  // sequences start in the whole: the first part holds most of a text's
  // distinct sequences, and its blocks are written on all the threads.
  constexpr std::size_t BLOCK = 1 << 14;
  struct Block {
    std::size_t part;
    std::size_t from;
    std::size_t start;  // in the whole
  };
  std::vector<Block> blocks;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    for (std::size_t from = 0; from < parts[p].entry.size(); from += BLOCK) blocks.push_back({p, from, 0});
  }
  std::vector<std::size_t> firsts(blocks.size());
  run_tasks(blocks.size(), jobs, [&](std::size_t b) {
    const std::vector<std::uint32_t>& entry = parts[blocks[b].part].entry;
    const std::size_t to = std::min(entry.size(), blocks[b].from + BLOCK);
    firsts[b] = static_cast<std::size_t>(
        std::count_if(entry.begin() + static_cast<std::ptrdiff_t>(blocks[b].from),
                      entry.begin() + static_cast<std::ptrdiff_t>(to), [](std::uint32_t e) { return e != NOT_FIRST; }));
  });
  std::size_t size = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    blocks[b].start = size;
    size += firsts[b];
  }
  Dictionary made = room_for_ngrams(size, utf8);
  // The words not yet written are null, which releasing the whole frees alike.
  made.size = size;
  run_tasks(blocks.size(), jobs, [&](std::size_t b) {
    const PartSequences& part = parts[blocks[b].part];
    const NgramCounter& counter = *counters[blocks[b].part];
    std::size_t at = blocks[b].start;
    const std::size_t to = std::min(part.entry.size(), blocks[b].from + BLOCK);
    for (std::size_t k = blocks[b].from; k < to; ++k) {
      if (part.entry[k] == NOT_FIRST) continue;
      char* spelling = counter.spelled(k);
      if (spelling == nullptr) throw std::bad_alloc();
      made.words[at] = spelling;
      made.counts[at++] = counted[shard_of(KeyIndex::spread(part.keys[k]), shards)].entries[part.entry[k]].count;
    }
  });
  counters.clear();
  release_dictionary(result);
  result = std::move(made);
}
