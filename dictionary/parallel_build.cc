// Command 5's work on several threads. The texts are read once, on the
// calling thread, and cut into parts between words, which the threads take
// in the order of the text as they come free. Each thread keeps its own
// table of the words as they came (A-Z folded) and its own votes for the
// encoding, and notes which part each of its entries first came in. Once
// the texts have ended, the encoding is decided over all the votes, and the
// tables are merged (parallel_merge.cc): the dictionary is byte for byte
// that of one thread. A text of one part takes no thread.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dictionary/builder.h"
#include "dictionary/dictionary.h"
#include "dictionary/parallel_build.h"
#include "host/host.h"
#include "io/text_source.h"
#include "text_stats/char_classes.h"

std::size_t dictionary_part_size = std::size_t{1} << 20;

namespace {

// A part of a text, and its number in the order of the text.
struct Part {
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::uint32_t number = 0;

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
      : result_(result), budget_(budget), jobs_(jobs) {}
  ParallelBuild(const ParallelBuild&) = delete;
  ParallelBuild& operator=(const ParallelBuild&) = delete;
  ~ParallelBuild() { stop(); }

  BuildStatus run(TextSequence& texts);

 private:
  BuildStatus read_text(TextSource& source);
  Part* free_part();
  void hand_over(Part* part);
  void pass(Part* part);
  void start_threads();
  void work(std::size_t collector);
  void stop();
  BuildStatus one_part(const Part& part);
  bool failed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return failed_;
  }

  Dictionary& result_;
  AllocationBudget* budget_;
  unsigned jobs_;
  std::uint64_t seed_ = 0;
  std::uint64_t marks_ = 0;
  std::uint32_t parts_handed_ = 0;
  std::vector<std::unique_ptr<Part>> pool_;
  std::vector<std::unique_ptr<Collector>> collectors_;
  Part* current_ = nullptr;  // the part being filled
  Part* held_ = nullptr;     // the first part, until a second shows the text needs threads
  std::vector<std::thread> threads_;
  mutable std::mutex lock_;
  std::condition_variable ready_;  // a part waits, or the text has ended
  std::condition_variable freed_;  // a part is free again
  // Under the lock: the parts waiting, first to last, in a ring as large as
  // the pool; the free parts; whether a collector failed.
  std::vector<Part*> waiting_;
  std::size_t first_waiting_ = 0;
  std::size_t waiting_count_ = 0;
  std::vector<Part*> free_;
  bool ended_ = false;
  bool failed_ = false;
};

BuildStatus ParallelBuild::run(TextSequence& texts) {
  seed_ = random_seed();
  // Two parts more than threads: one being filled while every thread
  // collects one, and one that waits.
  const std::size_t parts = std::size_t{jobs_} + 2;
  try {
    for (std::size_t i = 0; i < parts; ++i) pool_.push_back(std::make_unique<Part>());
    for (unsigned i = 0; i < jobs_; ++i) collectors_.push_back(std::make_unique<Collector>());
    waiting_.resize(parts);
    free_.reserve(parts);
    threads_.reserve(jobs_);
  } catch (const std::bad_alloc&) {
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  for (std::size_t i = 1; i < parts; ++i) free_.push_back(pool_[i].get());
  current_ = pool_[0].get();
  while (TextSource* source = texts.next()) {
    const BuildStatus status = read_text(*source);
    if (status != BUILD_DONE) return status;
    if (failed()) break;
  }
  if (held_ != nullptr || parts_handed_ == 0) {
    // A text of one part, or none, is built as one thread builds it.
    return one_part(held_ != nullptr ? *held_ : *current_);
  }
  stop();
  Utf8Counts votes;
  for (const auto& collector : collectors_) {
    if (collector->status != BUILD_DONE) return collector->status;
    votes.well_formed += collector->votes.well_formed;
    votes.ill_formed += collector->votes.ill_formed;
  }
  pool_.clear();
  // Only the collectors that took a part take part in the merge.
  std::size_t used = 0;
  for (auto& collector : collectors_) {
    if (collector->run_count > 0) collectors_[used++] = std::move(collector);
  }
  const bool fold = votes.well_formed + votes.ill_formed > 0;
  return merge_collectors(collectors_.data(), used, jobs_, fold, decides_utf8(votes, marks_), seed_, result_,
                          budget_);
}

// Reads a text to its end into parts: a part is handed over once it holds
// dictionary_part_size bytes and a separator after them other than a CR,
// so that a CR LF stays in one part; it ends after that separator. The
// text's end ends its last part.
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
    if (failed()) return BUILD_DONE;  // the collector's failure is told at the end
    Part* part = current_;
    if (!part->reserve(part->size + size)) return BUILD_NO_MEMORY_BUFFER;
    std::memcpy(part->bytes + part->size, data, size);
    part->size += size;
    while (part->size >= part_size) {
      std::size_t at = std::max(searched, part_size - 1);
      while (at < part->size && (!WORD_SEPARATORS[part->bytes[at]] || part->bytes[at] == '\r')) ++at;
      searched = at;
      if (at == part->size) break;  // one word goes on past the part's size
      Part* next = free_part();
      const std::size_t rest = part->size - (at + 1);
      if (!next->reserve(std::max(rest, part_size))) return BUILD_NO_MEMORY_BUFFER;
      std::memcpy(next->bytes, part->bytes + at + 1, rest);
      next->size = rest;
      part->size = at + 1;
      hand_over(part);
      current_ = part = next;
      searched = 0;
    }
  }
  if (first && source.left_out_mark()) ++marks_;
  if (source.failed()) return BUILD_READ_ERROR;
  if (current_->size > 0) {
    Part* part = current_;
    current_ = free_part();
    current_->size = 0;
    hand_over(part);
  }
  return BUILD_DONE;
}

// A part to fill, once a thread has given one back.
Part* ParallelBuild::free_part() {
  std::unique_lock<std::mutex> guard(lock_);
  freed_.wait(guard, [this] { return !free_.empty(); });
  Part* part = free_.back();
  free_.pop_back();
  return part;
}

// The first part is held back; the second starts the threads, and from then
// on the parts wait for them.
void ParallelBuild::hand_over(Part* part) {
  part->number = parts_handed_++;
  if (part->number == 0) {
    held_ = part;
    return;
  }
  if (part->number == 1) {
    start_threads();
    pass(std::exchange(held_, nullptr));
  }
  pass(part);
}

// A part to the threads; without threads the calling thread collects it.
void ParallelBuild::pass(Part* part) {
  if (threads_.empty()) {
    Collector& collector = *collectors_[0];
    collect_part(collector, part->bytes, part->size, part->number, seed_, budget_);
    part->size = 0;
    std::lock_guard<std::mutex> guard(lock_);
    failed_ = failed_ || collector.status != BUILD_DONE;
    free_.push_back(part);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    waiting_[(first_waiting_ + waiting_count_) % waiting_.size()] = part;
    ++waiting_count_;
  }
  ready_.notify_one();
}

void ParallelBuild::start_threads() {
  for (unsigned i = 0; i < jobs_; ++i) {
    try {
      threads_.emplace_back([this, i] { work(i); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

// A thread collects the parts that wait, each into its own collector, until
// the text has ended and none is left.
void ParallelBuild::work(std::size_t which) {
  Collector& collector = *collectors_[which];
  for (;;) {
    Part* part;
    {
      std::unique_lock<std::mutex> guard(lock_);
      ready_.wait(guard, [this] { return waiting_count_ > 0 || ended_; });
      if (waiting_count_ == 0) return;
      part = waiting_[first_waiting_];
      first_waiting_ = (first_waiting_ + 1) % waiting_.size();
      --waiting_count_;
    }
    collect_part(collector, part->bytes, part->size, part->number, seed_, budget_);
    part->size = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      failed_ = failed_ || collector.status != BUILD_DONE;
      free_.push_back(part);
    }
    freed_.notify_one();
  }
}

// No thread outlives the build: the parts that wait are collected, and the
// threads end.
void ParallelBuild::stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

// The only part, built where it lies as one thread builds a text.
BuildStatus ParallelBuild::one_part(const Part& part) {
  Builder builder(result_, budget_);
  for (std::uint64_t i = 0; i < marks_; ++i) builder.count_mark();
  if (!builder.start(seed_) || !builder.add_text(part.bytes, part.size) || !builder.end_text() || !builder.finish()) {
    return builder.status();
  }
  result_.utf8 = builder.is_utf8();
  return BUILD_DONE;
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
