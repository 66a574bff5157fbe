// The pieces of the dictionary's build on several threads, inside the
// dictionary module: the threads that collect the parts of a text, and the
// merge of what they collected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "dictionary/builder.h"
#include "dictionary/dictionary.h"

/// Runs task(k) for every k below `count`, each on a thread of its own but
/// the first, which the calling thread runs, and returns when all have
/// ended. A task whose thread cannot be started runs on the calling thread.
void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& task);

/// One thread's share of a build: its own table of the words as they came
/// (A-Z folded), its votes, and where each part it collected starts among
/// its entries. Its entries are in the order of the text, as its parts are.
struct Collector {
  Collector() = default;
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  ~Collector();

  Dictionary entries;
  std::unique_ptr<Builder> builder;
  BuildStatus status = BUILD_DONE;
  Utf8Counts votes;
  // For each part collected, its number in the high half and the entries
  // there were before it in the low.
  std::uint64_t* runs = nullptr;
  std::size_t run_count = 0;
  std::size_t run_capacity = 0;
  // Once sorted by shard: each entry's place in the text (its part's number
  // in the high half, its own number here in the low) and its hash, the
  // entries of shard s from shard_start[s] to shard_start[s + 1].
  std::uint64_t* places = nullptr;
  std::uint32_t* hashes = nullptr;
  std::size_t* shard_start = nullptr;
};

/// Collects part `number`, `size` bytes that end at a separator or at a
/// text's end, into `collector`, whose builder starts with `seed`.
void collect_part(Collector& collector, const unsigned char* bytes, std::size_t size, std::uint32_t number,
                  std::uint64_t seed, AllocationBudget* budget);

/// Once every part is collected: folds each collector's entries as the text
/// turned out (`fold`, as UTF-8 if `utf8`) and merges them into `result` in
/// the order of their first occurrence, `shards` of them at once, as one
/// thread's build would have them. BUILD_DONE, or the step that found no
/// memory, `result` then holding none.
BuildStatus merge_collectors(std::unique_ptr<Collector>* collectors, std::size_t count, std::size_t shards,
                             bool fold, bool utf8, std::uint64_t seed, Dictionary& result,
                             AllocationBudget* budget);
