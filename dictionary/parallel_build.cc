// Command 5's work on several threads. The texts are read once, on the
// calling thread, and cut into parts between words; each part's words are
// collected as they came (A-Z folded) by a thread of its own, with the part's
// votes for the encoding; the calling thread merges the parts in the order of
// the text, an entry taking its place where it first came, and then settles
// the entries once over the whole text, as one thread's build does.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "dictionary/builder.h"
#include "dictionary/dictionary.h"
#include "host/host.h"
#include "io/text_source.h"
#include "text_stats/char_classes.h"

std::size_t dictionary_part_size = std::size_t{1} << 20;

namespace {

// A part of a text, and once collected, its words as they came and its votes.
struct Part {
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  Dictionary entries;
  Utf8Counts votes;
  BuildStatus status = BUILD_DONE;
  bool done = false;  // under the build's lock

  Part() = default;
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  ~Part() { std::free(bytes); }

  bool reserve(std::size_t wanted) {
    if (wanted <= capacity) return true;
    const std::size_t larger = std::max(wanted, 2 * capacity);
    auto* grown = static_cast<unsigned char*>(std::realloc(bytes, larger));
    if (grown == nullptr) return false;
    bytes = grown;
    capacity = larger;
    return true;
  }
};

class ParallelBuild {
 public:
  ParallelBuild(Dictionary& result, AllocationBudget* budget, unsigned jobs)
      : table_(result, budget), budget_(budget), jobs_(jobs) {}
  ParallelBuild(const ParallelBuild&) = delete;
  ParallelBuild& operator=(const ParallelBuild&) = delete;
  ~ParallelBuild() { stop(); }

  BuildStatus run(TextSequence& texts);

 private:
  BuildStatus read_text(TextSource& source);
  BuildStatus hand_over();
  BuildStatus merge_next();
  void collect(Part& part) const;
  void work();
  void start_threads();
  void stop();
  Part& slot(std::size_t k) { return parts_[k % parts_.size()]; }

  EntryTable table_;
  AllocationBudget* budget_;
  unsigned jobs_;
  std::uint64_t seed_ = 0;
  Utf8Counts votes_;
  std::uint64_t marks_ = 0;
  std::vector<Part> parts_;  // a ring: part k in slot k % size
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable work_to_do_;
  std::condition_variable part_done_;
  // Under the lock: the parts handed over, the next to collect, and whether
  // the threads are to end.
  std::size_t produced_ = 0;
  std::size_t next_ = 0;
  bool stopping_ = false;
  std::size_t merged_ = 0;  // the calling thread's alone
};

BuildStatus ParallelBuild::run(TextSequence& texts) {
  BuildStatus status = table_.start(seed_ = random_seed());
  if (status == BUILD_DONE) status = table_.start_counts();
  if (status != BUILD_DONE) return status;
  try {
    parts_ = std::vector<Part>(std::size_t{jobs_} + 2);
  } catch (const std::bad_alloc&) {
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  while (TextSource* source = texts.next()) {
    status = read_text(*source);
    if (status != BUILD_DONE) return status;
  }
  while (merged_ < produced_) {
    status = merge_next();
    if (status != BUILD_DONE) return status;
  }
  stop();
  bool utf8 = false;
  status = settle_build(table_, votes_, marks_, &utf8);
  table_.dictionary.utf8 = utf8;
  return status;
}

// Reads a text to its end into parts: a part is handed over once it holds
// dictionary_part_size bytes and a separator after them, ending after that
// separator, and at the text's end, which ends its last word.
BuildStatus ParallelBuild::read_text(TextSource& source) {
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  bool first = true;
  const std::size_t part_size = std::max<std::size_t>(dictionary_part_size, 1);
  std::size_t searched = 0;  // the bytes of the part looked at for a separator
  while (source.next_block(&data, &size)) {
    if (first && source.left_out_mark()) ++marks_;
    first = false;
    Part* part = &slot(produced_);
    if (!part->reserve(part->size + size)) return BUILD_NO_MEMORY_BUFFER;
    std::memcpy(part->bytes + part->size, data, size);
    part->size += size;
    while (part->size >= part_size) {
      std::size_t at = std::max(searched, part_size - 1);
      while (at < part->size && !WORD_SEPARATORS[part->bytes[at]]) ++at;
      searched = at;
      if (at == part->size) break;  // one word goes on past the part's size
      // What follows the separator begins the next part. The part handed
      // over is read by its thread alone until its slot comes round again.
      const unsigned char* const rest = part->bytes + at + 1;
      const std::size_t rest_size = part->size - (at + 1);
      part->size = at + 1;
      const BuildStatus handed = hand_over();
      if (handed != BUILD_DONE) return handed;
      Part& next = slot(produced_);
      if (!next.reserve(std::max(rest_size, part_size))) return BUILD_NO_MEMORY_BUFFER;
      std::memcpy(next.bytes, rest, rest_size);
      next.size = rest_size;
      part = &next;
      searched = 0;
    }
  }
  if (first && source.left_out_mark()) ++marks_;
  if (source.failed()) return BUILD_READ_ERROR;
  return slot(produced_).size > 0 ? hand_over() : BUILD_DONE;
}

// Hands the part being filled to the threads, and makes room for the next:
// at most as many parts are out as the ring holds.
BuildStatus ParallelBuild::hand_over() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ++produced_;
  }
  work_to_do_.notify_one();
  if (produced_ == 2) start_threads();
  while (produced_ - merged_ >= parts_.size()) {
    const BuildStatus merged = merge_next();
    if (merged != BUILD_DONE) return merged;
  }
  return BUILD_DONE;
}

// Waits for the oldest part out, or collects it here when no thread runs,
// and merges its entries into the table in their order.
BuildStatus ParallelBuild::merge_next() {
  Part& part = slot(merged_);
  {
    std::unique_lock<std::mutex> guard(lock_);
    if (threads_.empty()) {
      // No thread took it: it is the next to collect.
      ++next_;
      guard.unlock();
      collect(part);
      guard.lock();
      part.done = true;
    }
    part_done_.wait(guard, [&] { return part.done; });
    part.done = false;
  }
  ++merged_;
  if (part.status != BUILD_DONE) return part.status;
  Dictionary& entries = part.entries;
  BuildStatus status = BUILD_DONE;
  for (std::size_t i = 0; i < entries.size && status == BUILD_DONE; ++i) {
    char* const word = entries.words[i];
    entries.words[i] = nullptr;
    status = table_.take(word, std::strlen(word), entries.counts[i]);
  }
  votes_.well_formed += part.votes.well_formed;
  votes_.ill_formed += part.votes.ill_formed;
  release_dictionary(entries);
  return status;
}

// A part's words as they came, as one text whose end ends a word.
void ParallelBuild::collect(Part& part) const {
  Builder builder(part.entries, budget_);
  const bool built = builder.start(seed_) && builder.add_text(part.bytes, part.size) && builder.end_text();
  part.status = built ? BUILD_DONE : builder.status();
  part.votes = built ? builder.votes() : Utf8Counts{};
  part.size = 0;
}

void ParallelBuild::work() {
  for (;;) {
    std::size_t k;
    {
      std::unique_lock<std::mutex> guard(lock_);
      work_to_do_.wait(guard, [&] { return stopping_ || next_ < produced_; });
      if (stopping_) return;
      k = next_++;
    }
    collect(slot(k));
    {
      std::lock_guard<std::mutex> guard(lock_);
      slot(k).done = true;
    }
    part_done_.notify_all();
  }
}

// A thread that cannot be started leaves its parts to the others, or to
// the calling thread.
void ParallelBuild::start_threads() {
  for (unsigned i = 0; i < jobs_; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
}

void ParallelBuild::stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  work_to_do_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

}  // namespace

BuildStatus build_dictionary(TextSequence& texts, Dictionary& result, AllocationBudget* budget, unsigned jobs) {
  if (jobs <= 1) return build_dictionary(texts, result, budget);
  release_dictionary(result);
  BuildStatus status;
  {
    ParallelBuild build(result, budget, jobs);
    status = build.run(texts);
  }
  if (status != BUILD_DONE) release_dictionary(result);
  return status;
}
