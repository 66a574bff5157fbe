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

// A sequence's hash, from its words' hashes, which are of their bytes: the
// same in every part.
std::uint64_t hash_of(const NgramCounter& counter, std::size_t k) {
  const std::uint32_t* numbers = counter.sequence(k);
  const unsigned n = counter.words_in_sequence();
  std::uint64_t hash = n;
  for (unsigned j = 0; j < n; ++j) {
    hash = (hash ^ counter.word_hash(numbers[j])) * MIX;
    hash ^= hash >> 29;
  }
  return hash ^ (hash >> 32);
}

// The shard of a hash: by its high bits, as a slot is by its low ones.
std::size_t shard_of(std::uint64_t hash, std::size_t shards) {
  return static_cast<std::size_t>(((hash >> 32) * shards) >> 32);
}

bool same_sequence(const NgramCounter& a, std::size_t ka, const NgramCounter& b, std::size_t kb) {
  const std::uint32_t* first = a.sequence(ka);
  const std::uint32_t* second = b.sequence(kb);
  for (unsigned j = 0; j < a.words_in_sequence(); ++j) {
    if (a.word_hash(first[j]) != b.word_hash(second[j]) || a.word(first[j]) != b.word(second[j])) return false;
  }
  return true;
}

// A part's sequences as the shards take them.
struct PartSequences {
  std::vector<std::uint64_t> hashes;
  // The sequences grouped by shard, each group in the part's order: shard
  // s's from shard_start[s] to shard_start[s + 1].
  std::vector<std::uint32_t> by_shard;
  std::vector<std::size_t> shard_start;
  // For each sequence the part was the first to find, its entry in its
  // shard; NOT_FIRST for the others.
  std::vector<std::uint32_t> entry;
};

void group_by_shard(NgramCounter& counter, std::size_t shards, PartSequences& part) {
  counter.settle();
  const std::size_t size = counter.sequences();
  if (size >= NOT_FIRST) throw std::bad_alloc();
  part.hashes.resize(size);
  part.shard_start.assign(shards + 1, 0);
  for (std::size_t k = 0; k < size; ++k) {
    part.hashes[k] = hash_of(counter, k);
    ++part.shard_start[shard_of(part.hashes[k], shards) + 1];
  }
  for (std::size_t s = 0; s < shards; ++s) part.shard_start[s + 1] += part.shard_start[s];
  std::vector<std::size_t> next(part.shard_start.begin(), part.shard_start.end() - 1);
  part.by_shard.resize(size);
  for (std::size_t k = 0; k < size; ++k) part.by_shard[next[shard_of(part.hashes[k], shards)]++] = static_cast<std::uint32_t>(k);
  part.entry.assign(size, NOT_FIRST);
}

struct Entry {
  std::uint32_t part;
  std::uint32_t place;  // among the part's sequences
  std::int64_t count;
};

struct Slot {
  std::uint64_t hash;
  std::uint32_t entry;  // its number + 1; 0: a free slot
};

// The sequences of one shard, in the order they were first found.
struct SequenceShard {
  std::vector<Entry> entries;
  std::vector<Slot> slots;
  std::size_t mask = 0;
  // How many sequences each part was the first to find here.
  std::vector<std::size_t> firsts;

  void grow() {
    std::vector<Slot> old(slots.empty() ? 1024 : slots.size() * 2, Slot{});
    old.swap(slots);
    mask = slots.size() - 1;
    for (const Slot& held : old) {
      if (held.entry == 0) continue;
      std::size_t slot = held.hash & mask;
      while (slots[slot].entry != 0) slot = (slot + 1) & mask;
      slots[slot] = held;
    }
  }

  void count(std::size_t which, const std::vector<std::unique_ptr<NgramCounter>>& counters,
             std::vector<PartSequences>& parts) {
    firsts.assign(parts.size(), 0);
    grow();
    // A slot a few sequences ahead is fetched from memory meanwhile.
    constexpr std::size_t AHEAD = 8;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      PartSequences& part = parts[p];
      const NgramCounter& counter = *counters[p];
      const std::size_t from = part.shard_start[which];
      const std::size_t to = part.shard_start[which + 1];
      for (std::size_t i = from; i < to; ++i) {
        if (i + AHEAD < to) __builtin_prefetch(&slots[part.hashes[part.by_shard[i + AHEAD]] & mask]);
        const std::uint32_t k = part.by_shard[i];
        const std::uint64_t hash = part.hashes[k];
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
          const Slot held = slots[slot];
          if (held.entry == 0) {
            if (entries.size() >= NOT_FIRST - 1) throw std::bad_alloc();
            entries.push_back({static_cast<std::uint32_t>(p), k, counter.count_of(k)});
            part.entry[k] = static_cast<std::uint32_t>(entries.size() - 1);
            ++firsts[p];
            slots[slot] = {hash, static_cast<std::uint32_t>(entries.size())};
            if (entries.size() * 4 > slots.size() * 3) grow();
            break;
          }
          Entry& known = entries[held.entry - 1];
          if (held.hash == hash && same_sequence(*counters[known.part], known.place, counter, k)) {
            known.count += counter.count_of(k);
            break;
          }
        }
      }
    }
    // The index is done with; the entries' counts are read once more.
    std::vector<Slot>().swap(slots);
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
  std::vector<PartSequences> parts(counters.size());
  run_tasks(parts.size(), jobs, [&](std::size_t p) { group_by_shard(*counters[p], shards, parts[p]); });
  std::vector<SequenceShard> counted(shards);
  run_tasks(shards, jobs, [&](std::size_t s) { counted[s].count(s, counters, parts); });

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
      made.counts[at++] = counted[shard_of(part.hashes[k], shards)].entries[part.entry[k]].count;
    }
  });
  counters.clear();
  release_dictionary(result);
  result = std::move(made);
}
