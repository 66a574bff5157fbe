#include "letters/part_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "dictionary/entry_table.h"
#include "dictionary/word_counter.h"
#include "dictionary/word_hash.h"
#include "host/host.h"
#include "letters/reader_dictionary.h"

PartTable::PartTable() = default;
PartTable::~PartTable() = default;

void PartTable::count(const unsigned char* bytes, std::size_t size, std::size_t part, bool ascii, LetterRule rule) {
  if (status != BUILD_DONE) return;
  if (counter == nullptr) {
    counter = std::make_unique<WordCounter>(entries);
    if (!counter->start()) {
      status = counter->status();
      return;
    }
  }
  const std::size_t begin = entries.size;
  const bool counted = ascii ? count_ascii_words_into(bytes, size, rule.digits, *counter, scratch)
                             : count_reader_words_into(bytes, size, rule, *counter);
  if (!counted) {
    status = counter->status();
    return;
  }
  if (entries.size > begin) segments.push_back({part, begin, entries.size});
}

namespace {

// A part's new entries in one table, and where the first of them comes
// among all the entries in the order they are laid together.
struct Piece {
  const PartTable* table;
  std::size_t table_index;
  PartTable::Segment segment;
  std::uint64_t visit;
};

// The words of one share of the hashes, in the order of their first
// occurrence, and for each where it came first among the entries.
struct Share {
  Dictionary entries;
  std::vector<std::uint64_t> firsts;
  BuildStatus status = BUILD_DONE;
};

BuildStatus start_table(EntryTable& table, const WordHashKey& key) {
  BuildStatus status = table.start(random_seed());
  if (status == BUILD_DONE) status = table.start_counts();
  // Each word comes hashed with the one key of every share.
  table.index.key = key;
  return status;
}

}  // namespace

BuildStatus lay_tables_together(const std::vector<PartTable*>& tables, bool utf8, unsigned threads,
                                Dictionary& result) {
  release_dictionary(result);
  // The tables' indexes are done with: each word is hashed anew below.
  for (PartTable* table : tables) {
    if (table->counter != nullptr) table->counter->finish(utf8);
  }
  std::vector<Piece> pieces;
  std::size_t in_use = 0;
  std::size_t only = 0;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    if (tables[t]->segments.empty()) continue;
    only = t;
    ++in_use;
    for (const PartTable::Segment& segment : tables[t]->segments) pieces.push_back({tables[t], t, segment, 0});
  }
  // One table is the dictionary already.
  if (in_use == 1) {
    result = std::move(tables[only]->entries);
    return BUILD_DONE;
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.segment.part < b.segment.part; });
  std::uint64_t visits = 0;
  for (Piece& piece : pieces) {
    piece.visit = visits;
    visits += piece.segment.end - piece.segment.begin;
  }

  // Every entry hashed once, with one key, each table's on one thread.
  const WordHashKey key = WordHashKey::from_seed(random_seed());
  const std::size_t shares = std::max<std::size_t>(1, std::min<std::size_t>(threads, 64));
  std::vector<std::vector<std::uint32_t>> hashes(tables.size());
  std::vector<std::vector<std::uint32_t>> lengths(tables.size());
  std::vector<char> hashed(tables.size(), 1);
  run_all(shares, [&](std::size_t k) {
    for (std::size_t t = k; t < tables.size(); t += shares) {
      const Dictionary& entries = tables[t]->entries;
      try {
        hashes[t].resize(entries.size);
        lengths[t].resize(entries.size);
      } catch (const std::bad_alloc&) {
        hashed[t] = 0;
        continue;
      }
      for (std::size_t e = 0; e < entries.size; ++e) {
        const std::size_t length = std::strlen(entries.words[e]);
        lengths[t][e] = static_cast<std::uint32_t>(length);
        hashes[t][e] = hash_word(reinterpret_cast<const unsigned char*>(entries.words[e]), length, key);
      }
    }
  });
  if (std::find(hashed.begin(), hashed.end(), 0) != hashed.end()) return BUILD_NO_MEMORY_WORDS_GROWTH;

  // Each share gathers its words from every piece in turn.
  std::vector<Share> gathered(shares);
  run_all(shares, [&](std::size_t s) {
    Share& share = gathered[s];
    EntryTable table(share.entries, nullptr);
    share.status = start_table(table, key);
    try {
      for (std::size_t p = 0; share.status == BUILD_DONE && p < pieces.size(); ++p) {
        const Piece& piece = pieces[p];
        const Dictionary& entries = piece.table->entries;
        const std::vector<std::uint32_t>& hash = hashes[piece.table_index];
        for (std::size_t e = piece.segment.begin; e < piece.segment.end; ++e) {
          if ((std::uint64_t{hash[e]} * shares) >> 32 != s) continue;
          const std::size_t before = share.entries.size;
          share.status = table.count(reinterpret_cast<const unsigned char*>(entries.words[e]),
                                     lengths[piece.table_index][e], hash[e], entries.counts[e]);
          if (share.status != BUILD_DONE) break;
          if (share.entries.size > before) share.firsts.push_back(piece.visit + (e - piece.segment.begin));
        }
      }
    } catch (const std::bad_alloc&) {
      share.status = BUILD_NO_MEMORY_WORDS_GROWTH;
    }
    table.index.release();
  });
  for (const Share& share : gathered) {
    if (share.status != BUILD_DONE) return share.status;
  }
  // Each word is in a share now.
  for (PartTable* table : tables) release_dictionary(table->entries);
  if (shares == 1) {
    result = std::move(gathered[0].entries);
    result.utf8 = utf8;
    return BUILD_DONE;
  }

  // The shares' words in the order they first came.
  EntryTable merged(result, nullptr);
  BuildStatus status = start_table(merged, key);
  std::vector<std::size_t> next(shares, 0);
  while (status == BUILD_DONE) {
    std::size_t from = shares;
    for (std::size_t s = 0; s < shares; ++s) {
      if (next[s] < gathered[s].firsts.size() &&
          (from == shares || gathered[s].firsts[next[s]] < gathered[from].firsts[next[from]])) {
        from = s;
      }
    }
    if (from == shares) break;
    const Dictionary& entries = gathered[from].entries;
    const std::size_t e = next[from]++;
    const auto* word = reinterpret_cast<const unsigned char*>(entries.words[e]);
    const std::size_t length = std::strlen(entries.words[e]);
    status = merged.count(word, length, hash_word(word, length, key), entries.counts[e]);
  }
  merged.index.release();
  result.utf8 = utf8;
  if (status != BUILD_DONE) release_dictionary(result);
  return status;
}
