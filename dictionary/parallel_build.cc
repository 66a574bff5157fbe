// Command 5's work on several threads. The texts are read once, on the
// calling thread, and cut into parts between words. The parts go in rounds
// of as many as there are threads: first each thread splits one part into
// its words, folding A-Z, hashing them and counting the part's votes for the
// encoding; then each thread counts, from every part of the round in the
// order of the text, the words whose hash falls in its shard into the
// shard's own entries, noting where each new one came. No word is kept
// twice. At the end the shards are laid out in the order of first
// occurrence, and settled once over the whole text as one thread's build
// does: the dictionary is byte for byte that of one thread. A text of one
// part takes no thread.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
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

std::size_t dictionary_part_size = std::size_t{1} << 17;

namespace {

// Threads that run tasks all at once, as often as they are asked: a round
// of tasks in two steps, the second begun by the threads themselves once
// all of the first have ended.
class Crew {
 public:
  using Task = std::function<void(std::size_t)>;

  Crew() = default;
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;
  ~Crew() { stop(); }

  /// Starts up to `count` threads; a thread that cannot be started leaves
  /// its share to the others, and with none the calling thread does it all.
  void start(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this, i] { work(i); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  /// Runs first(k) for every k below `firsts`, then second(k) for every k
  /// below `seconds`, spread over the threads, and returns at once; the
  /// tasks live until wait() returns.
  void begin(std::size_t firsts, const Task& first, std::size_t seconds, const Task& second) {
    if (threads_.empty()) {
      for (std::size_t k = 0; k < firsts; ++k) first(k);
      for (std::size_t k = 0; k < seconds; ++k) second(k);
      return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    steps_[0] = {&first, firsts};
    steps_[1] = {&second, seconds};
    running_ = threads_.size();
    in_first_ = threads_.size();
    ++round_;
    go_.notify_all();
  }

  /// Waits until the round begun has ended.
  void wait() {
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [&] { return running_ == 0; });
  }

  void stop() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    go_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  struct Step {
    const Task* task = nullptr;
    std::size_t count = 0;
  };

  void work(std::size_t index) {
    std::size_t seen = 0;
    for (;;) {
      Step steps[2];
      std::size_t threads;
      {
        std::unique_lock<std::mutex> guard(lock_);
        go_.wait(guard, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        steps[0] = steps_[0];
        steps[1] = steps_[1];
        threads = threads_.size();
      }
      for (std::size_t k = index; k < steps[0].count; k += threads) (*steps[0].task)(k);
      {
        std::unique_lock<std::mutex> guard(lock_);
        if (--in_first_ == 0) {
          second_.notify_all();
        } else {
          second_.wait(guard, [&] { return in_first_ == 0; });
        }
      }
      for (std::size_t k = index; k < steps[1].count; k += threads) (*steps[1].task)(k);
      {
        std::lock_guard<std::mutex> guard(lock_);
        --running_;
      }
      done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable go_;
  std::condition_variable second_;
  std::condition_variable done_;
  // Under the lock.
  Step steps_[2];
  std::size_t running_ = 0;
  std::size_t in_first_ = 0;
  std::size_t round_ = 0;
  bool stopping_ = false;
};

// The parts go in two sets of as many as there are threads: while one set's
// words are counted, the calling thread reads the text into the other.
class ParallelBuild {
 public:
  ParallelBuild(Dictionary& result, AllocationBudget* budget, unsigned jobs)
      : result_(result), budget_(budget), jobs_(jobs) {}
  ParallelBuild(const ParallelBuild&) = delete;
  ParallelBuild& operator=(const ParallelBuild&) = delete;

  BuildStatus run(TextSequence& texts);

 private:
  BuildStatus read_text(TextSource& source);
  BuildStatus end_part();
  BuildStatus run_round();
  BuildStatus counted();
  BuildStatus one_part();
  BuildStatus lay_out();
  Part& filling() { return parts_[base_ + filled_]; }

  Dictionary& result_;
  AllocationBudget* budget_;
  unsigned jobs_;
  WordHashKey key_;
  std::uint64_t seed_ = 0;
  Utf8Counts votes_;
  std::uint64_t marks_ = 0;
  std::uint64_t offset_ = 0;     // the bytes of the text before the part being filled
  // The two sets, and past them the part that takes what follows a part's
  // end until it is the next to fill.
  std::unique_ptr<Part[]> parts_;
  std::unique_ptr<Splitter[]> splitters_;
  std::size_t base_ = 0;         // the set being filled
  std::size_t filled_ = 0;       // its parts handed over
  std::size_t counting_ = 0;     // the parts of the other set being counted
  bool ran_ = false;             // a round has run
  std::vector<std::unique_ptr<Shard>> shards_;
  // The counting in flight: its set and its parts.
  Part* count_set_ = nullptr;
  std::size_t count_parts_ = 0;
  std::function<void(std::size_t)> split_;
  std::function<void(std::size_t)> count_;
  Crew crew_;
};

BuildStatus ParallelBuild::run(TextSequence& texts) {
  seed_ = random_seed();
  key_ = WordHashKey::from_seed(seed_);
  parts_.reset(new (std::nothrow) Part[2 * std::size_t{jobs_} + 1]);
  splitters_.reset(new (std::nothrow) Splitter[jobs_]);
  if (parts_ == nullptr || splitters_ == nullptr) return BUILD_NO_MEMORY_DICTIONARY;
  try {
    shards_.reserve(jobs_);
    for (unsigned i = 0; i < jobs_; ++i) shards_.push_back(std::make_unique<Shard>(budget_));
    split_ = [this](std::size_t k) { split_part(count_set_[k], splitters_[k], shards_.size(), key_); };
    count_ = [this](std::size_t s) { count_shard(*shards_[s], s, count_set_, count_parts_, seed_); };
  } catch (const std::bad_alloc&) {
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  BuildStatus status = BUILD_DONE;
  while (TextSource* source = texts.next()) {
    status = read_text(*source);
    if (status != BUILD_DONE) break;
  }
  // A text of one part is built as one thread builds it.
  if (status == BUILD_DONE && !ran_ && filled_ <= 1) return one_part();
  if (status == BUILD_DONE && filled_ > 0) status = run_round();
  const BuildStatus last = counted();
  if (status != BUILD_DONE) return status;
  if (last != BUILD_DONE) return last;
  crew_.stop();
  return lay_out();
}

// Reads a text to its end into parts: a part is handed over once it holds
// dictionary_part_size bytes and a separator after them, ending after that
// separator (a CR is no separator, so a CR LF stays whole), and at the
// text's end, which ends its last word.
BuildStatus ParallelBuild::read_text(TextSource& source) {
  source.skip_byte_order_mark();
  const unsigned char* data;
  std::size_t size;
  bool first = true;
  const std::size_t part_size = std::max<std::size_t>(dictionary_part_size, 1);
  std::size_t searched = 0;  // the bytes of the part looked at for a separator
  Part& spare = parts_[2 * std::size_t{jobs_}];
  while (source.next_block(&data, &size)) {
    if (first && source.left_out_mark()) ++marks_;
    first = false;
    Part* part = &filling();
    if (!part->reserve(part->size + size)) return BUILD_NO_MEMORY_BUFFER;
    std::memcpy(part->bytes + part->size, data, size);
    part->size += size;
    while (part->size >= part_size) {
      std::size_t at = std::max(searched, part_size - 1);
      while (at < part->size && !WORD_SEPARATORS[part->bytes[at]]) ++at;
      searched = at;
      if (at == part->size) break;  // one word goes on past the part's size
      const std::size_t rest = part->size - (at + 1);
      if (!spare.reserve(std::max(rest, part_size))) return BUILD_NO_MEMORY_BUFFER;
      std::memcpy(spare.bytes, part->bytes + at + 1, rest);
      spare.size = rest;
      part->size = at + 1;
      const BuildStatus ended = end_part();
      if (ended != BUILD_DONE) return ended;
      part = &filling();
      std::swap(part->bytes, spare.bytes);
      std::swap(part->capacity, spare.capacity);
      std::swap(part->size, spare.size);
      searched = 0;
    }
  }
  if (first && source.left_out_mark()) ++marks_;
  if (source.failed()) return BUILD_READ_ERROR;
  return filling().size > 0 ? end_part() : BUILD_DONE;
}

// The part being filled is complete; with its set full, the set's round is
// run and the other set is filled next.
BuildStatus ParallelBuild::end_part() {
  Part& part = filling();
  part.offset = offset_;
  offset_ += part.size;
  ++filled_;
  return filled_ < jobs_ ? BUILD_DONE : run_round();
}

// The other set's words are counted to their end; its parts are free then.
BuildStatus ParallelBuild::counted() {
  if (counting_ == 0) return BUILD_DONE;
  crew_.wait();
  const std::size_t parts = std::exchange(counting_, 0);
  for (std::size_t k = 0; k < parts; ++k) {
    Part& part = count_set_[k];
    part.size = 0;
    if (part.status != BUILD_DONE) return part.status;
    votes_.well_formed += part.votes.well_formed;
    votes_.ill_formed += part.votes.ill_formed;
  }
  for (const auto& shard : shards_) {
    if (shard->status != BUILD_DONE) return shard->status;
  }
  return BUILD_DONE;
}

// Once the other set's words are counted, the set being filled is split
// into its words and they are counted, while the other set is filled.
BuildStatus ParallelBuild::run_round() {
  if (!ran_) crew_.start(jobs_);
  ran_ = true;
  const BuildStatus before = counted();
  if (before != BUILD_DONE) return before;
  count_set_ = &parts_[base_];
  count_parts_ = filled_;
  crew_.begin(filled_, split_, shards_.size(), count_);
  counting_ = filled_;
  base_ = jobs_ - base_;
  filled_ = 0;
  return BUILD_DONE;
}

// The only part, built where it lies as one thread builds a text.
BuildStatus ParallelBuild::one_part() {
  Builder builder(result_, budget_);
  for (std::uint64_t i = 0; i < marks_; ++i) builder.count_mark();
  Part& part = parts_[0];
  if (!builder.start(seed_) || !builder.add_text(part.bytes, part.size) || !builder.end_text() || !builder.finish()) {
    return builder.status();
  }
  result_.utf8 = builder.is_utf8();
  return BUILD_DONE;
}

// The shards' entries in the order of their first occurrence, as the
// dictionary's arrays, which grow in steps of 100; then settled.
BuildStatus ParallelBuild::lay_out() {
  parts_.reset();
  for (const auto& shard : shards_) shard->table.index.release();
  Dictionary& d = result_;
  // The words take their final form on the shards' threads; only their
  // merging is left to this one.
  const bool fold = votes_.well_formed + votes_.ill_formed > 0;
  const BuildStatus laid = lay_out_shards(shards_.data(), shards_.size(), fold, decides_utf8(votes_, marks_), d, budget_);
  if (laid != BUILD_DONE) return laid;
  shards_.clear();
  EntryTable table(d, budget_);
  table.block = d.capacity;
  if (!table.index.create(seed_)) return BUILD_NO_MEMORY_WORDS_GROWTH;
  bool utf8 = false;
  const BuildStatus status = settle_build(table, votes_, marks_, &utf8, true);
  d.utf8 = utf8;
  return status;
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
