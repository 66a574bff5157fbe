// Command 5's work on several threads. The texts are cut into parts between
// words on the calling thread, which reads a stream into them; a regular
// file's parts are read by the threads themselves. The parts go in sets of
// as many as there are threads: a thread splits one part of a set into its
// words, folding A-Z, hashing them and counting the part's votes for the
// encoding; once the set is split, each thread counts, from every part of
// the set in the order of the text, the words whose hash falls in its shard
// into the shard's own entries, noting where each new one came. No word is kept
// twice. At the end the shards' words take their final form and those that
// became one are merged, on the threads, once the encoding is decided over
// the whole text as one thread's build decides it, and the shards are laid
// out in the order of first occurrence: the dictionary is byte for byte
// that of one thread. A text of one part takes no thread.
#include <algorithm>
#include <atomic>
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
#include "io/text_reader.h"
#include "io/text_source.h"
#include "text_stats/char_classes.h"

std::size_t dictionary_part_size = std::size_t{1} << 17;

namespace {

// Reads a part of a regular file into its bytes, by the rules of a file's
// text: each CR LF as LF, and a byte 0x1A ends the text.
void read_part(Part& part) {
  InputStream& file = *std::exchange(part.from, nullptr);
  part.ends_text = false;
  part.size = 0;
  if (!part.reserve(part.from_size)) {
    part.status = BUILD_NO_MEMORY_BUFFER;
    return;
  }
  std::size_t got = 0;
  while (got < part.from_size) {
    const long n = file.read_at(part.from_offset + got, part.bytes + got, part.from_size - got);
    if (n < 0) {
      part.status = BUILD_READ_ERROR;
      return;
    }
    if (n == 0) break;  // the file got shorter
    got += static_cast<std::size_t>(n);
  }
  if (const void* stop = std::memchr(part.bytes, 0x1A, got)) {
    got = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - part.bytes);
    part.ends_text = true;
  }
  bool cr_held = false;
  part.size = fold_line_ends(part.bytes, got, false, &cr_held);
  part.status = BUILD_DONE;
}

// Threads that run tasks all at once, as often as they are asked. Some
// tasks are owned: the k-th is first offered to the k-th thread, so that
// what it left in its cache the last time is still there; the others go
// to the first thread free for them, and so does an owned task that its
// thread has not begun once it has nothing else to do.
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
    claimed_.reset(new (std::nothrow) std::atomic<bool>[count]);
    if (claimed_ == nullptr) return;
    owners_ = count;
    for (unsigned i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this, i] { work(i); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  /// Runs own(k) for every k below `owned` (at most the threads asked for)
  /// and share(k) for every k below `shared`, spread over the threads, and
  /// returns at once; the tasks live until wait() returns.
  void begin(std::size_t owned, const Task& own, std::size_t shared, const Task& share) {
    if (threads_.empty()) {
      for (std::size_t k = 0; k < owned; ++k) own(k);
      for (std::size_t k = 0; k < shared; ++k) share(k);
      return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    owned_ = {&own, owned};
    shared_ = {&share, shared};
    for (std::size_t k = 0; k < owners_; ++k) claimed_[k].store(k >= owned, std::memory_order_relaxed);
    next_.store(0, std::memory_order_relaxed);
    running_ = threads_.size();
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

  void work(std::size_t self) {
    std::size_t seen = 0;
    for (;;) {
      Step owned;
      Step shared;
      {
        std::unique_lock<std::mutex> guard(lock_);
        go_.wait(guard, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        owned = owned_;
        shared = shared_;
      }
      if (self < owned.count && !claimed_[self].exchange(true)) (*owned.task)(self);
      for (std::size_t k = next_.fetch_add(1); k < shared.count; k = next_.fetch_add(1)) (*shared.task)(k);
      for (std::size_t k = 0; k < owned.count; ++k) {
        if (!claimed_[k].exchange(true)) (*owned.task)(k);
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        --running_;
      }
      done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::unique_ptr<std::atomic<bool>[]> claimed_;  // each owned task, once a thread has taken it
  std::size_t owners_ = 0;
  std::mutex lock_;
  std::condition_variable go_;
  std::condition_variable done_;
  // Under the lock.
  Step owned_;
  Step shared_;
  std::atomic<std::size_t> next_ = 0;  // the next shared task
  std::size_t running_ = 0;
  std::size_t round_ = 0;
  bool stopping_ = false;
};

// The parts go in three sets of as many as there are threads: while one set
// is split and the one before it counted, the calling thread fills the third.
class ParallelBuild {
 public:
  ParallelBuild(Dictionary& result, AllocationBudget* budget, unsigned jobs)
      : result_(result), budget_(budget), jobs_(jobs), set_(std::size_t{PARTS_A_THREAD} * jobs) {}
  ParallelBuild(const ParallelBuild&) = delete;
  ParallelBuild& operator=(const ParallelBuild&) = delete;

  BuildStatus run(TextSequence& texts);

 private:
  BuildStatus read_text(TextSource& source);
  BuildStatus read_file(TextSource& source, InputStream& file);
  BuildStatus end_part();
  BuildStatus run_round();
  BuildStatus counted();
  BuildStatus drain();
  BuildStatus one_part();
  BuildStatus lay_out();
  Part& filling() { return parts_[base_ + filled_]; }

  Dictionary& result_;
  AllocationBudget* budget_;
  unsigned jobs_;
  // The parts of a set: more than one a thread, so that a thread done with
  // its first takes another while a slower one ends its own.
  static constexpr unsigned PARTS_A_THREAD = 2;
  std::size_t set_;
  WordHashKey key_;
  std::uint64_t seed_ = 0;
  Utf8Counts votes_;
  std::uint64_t marks_ = 0;
  std::uint64_t offset_ = 0;     // the bytes of the text before the part being filled
  TextCut cut_;                  // as it stands after the parts counted so far
  // The three sets, and past them the part that takes what follows a part's
  // end until it is the next to fill.
  std::unique_ptr<Part[]> parts_;
  std::unique_ptr<Splitter[]> splitters_;
  std::size_t base_ = 0;         // the set being filled
  std::size_t filled_ = 0;       // its parts handed over
  bool ran_ = false;             // a round has run
  bool in_flight_ = false;       // a round was begun and not yet waited for
  std::vector<std::unique_ptr<Shard>> shards_;
  // The set split in the last round begun, and the set counted in it.
  Part* split_set_ = nullptr;
  std::size_t split_parts_ = 0;
  Part* count_set_ = nullptr;
  std::size_t count_parts_ = 0;
  std::function<void(std::size_t)> count_;
  std::function<void(std::size_t)> split_;
  Crew crew_;
};

BuildStatus ParallelBuild::run(TextSequence& texts) {
  seed_ = random_seed();
  key_ = WordHashKey::from_seed(seed_);
  parts_.reset(new (std::nothrow) Part[3 * set_ + 1]);
  splitters_.reset(new (std::nothrow) Splitter[set_]);
  if (parts_ == nullptr || splitters_ == nullptr) return BUILD_NO_MEMORY_DICTIONARY;
  try {
    shards_.reserve(jobs_);
    for (unsigned i = 0; i < jobs_; ++i) shards_.push_back(std::make_unique<Shard>(budget_));
    // A round's tasks: its shards to count, each by its own thread where it
    // can, and its parts to split.
    count_ = [this](std::size_t s) { count_shard(*shards_[s], s, count_set_, count_parts_, seed_, cut_); };
    split_ = [this](std::size_t k) {
      Part& part = split_set_[k];
      if (part.from != nullptr) read_part(part);
      if (part.status == BUILD_DONE) split_part(part, splitters_[k], shards_.size(), key_);
    };
  } catch (const std::bad_alloc&) {
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  BuildStatus status = BUILD_DONE;
  while (TextSource* source = texts.next()) {
    InputStream* file = source->regular_file();
    status = file != nullptr ? read_file(*source, *file) : read_text(*source);
    if (status != BUILD_DONE) break;
  }
  // A text of one part is built as one thread builds it.
  if (status == BUILD_DONE && !ran_ && filled_ <= 1) return one_part();
  const BuildStatus last = status == BUILD_DONE ? drain() : counted();
  if (status != BUILD_DONE) return status;
  if (last != BUILD_DONE) return last;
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
  Part& spare = parts_[3 * set_];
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

// A regular file's text is cut into parts here and read by the threads
// that split them, each part's bytes straight into it: the cuts fall as in
// read_text, after a separator once a part holds dictionary_part_size bytes
// of the file, and are found by reading a little past that. A file in
// UTF-16 is read in turn, as it is decoded.
BuildStatus ParallelBuild::read_file(TextSource& source, InputStream& file) {
  const auto size = static_cast<std::uint64_t>(file.file_size());
  const FileHead head = file_head(file);
  if (head == HEAD_READ_ERROR) return BUILD_READ_ERROR;
  if (head == HEAD_UTF16) return read_text(source);
  std::uint64_t at = 0;
  if (head == HEAD_UTF8_MARK) {
    at = 3;
    ++marks_;
  }
  const std::uint64_t base = offset_;
  const std::size_t part_size = std::max<std::size_t>(dictionary_part_size, 1);
  while (at < size) {
    std::uint64_t end = size;
    if (!find_cut(file, at + part_size - 1, size, &end)) return BUILD_READ_ERROR;
    Part& part = filling();
    part.from = &file;
    part.from_offset = at;
    part.from_size = static_cast<std::size_t>(end - at);
    part.size = 0;
    part.offset = base + at;
    part.text_end = base + size;
    at = end;
    if (++filled_ < set_) continue;
    const BuildStatus round = run_round();
    if (round != BUILD_DONE) return round;
    if (cut_.to == base + size) break;  // a byte 0x1A ended the text
  }
  offset_ = base + size;
  // The parts are read while the file is open: a lone one here, to be built
  // as one thread builds it; the others counted before the next text.
  if (!ran_ && filled_ == 1) {
    if (parts_[0].from == nullptr) return BUILD_DONE;  // an earlier text's
    read_part(parts_[0]);
    return parts_[0].status;
  }
  return drain();
}

// The part being filled is complete; with its set full, the set's round is
// begun and the next set is filled.
BuildStatus ParallelBuild::end_part() {
  Part& part = filling();
  part.from = nullptr;
  part.ends_text = false;
  part.offset = offset_;
  offset_ += part.size;
  ++filled_;
  return filled_ < set_ ? BUILD_DONE : run_round();
}

// The round begun is waited for; the set it counted is free then.
BuildStatus ParallelBuild::counted() {
  if (!in_flight_) return BUILD_DONE;
  crew_.wait();
  in_flight_ = false;
  const std::size_t parts = std::exchange(count_parts_, 0);
  for (std::size_t k = 0; k < parts; ++k) {
    Part& part = count_set_[k];
    part.size = 0;
    if (!part_counts(part, cut_)) continue;
    if (part.status != BUILD_DONE) return part.status;
    votes_.well_formed += part.votes.well_formed;
    votes_.ill_formed += part.votes.ill_formed;
  }
  for (const auto& shard : shards_) {
    if (shard->status != BUILD_DONE) return shard->status;
  }
  return BUILD_DONE;
}

// The sets go round: in one round the threads split the set just filled
// and count the one split in the round before, all at once, while the
// calling thread fills the third.
BuildStatus ParallelBuild::run_round() {
  if (!ran_) crew_.start(jobs_);
  ran_ = true;
  const BuildStatus before = counted();
  if (before != BUILD_DONE) return before;
  count_set_ = split_set_;
  count_parts_ = std::exchange(split_parts_, 0);
  split_set_ = &parts_[base_];
  split_parts_ = filled_;
  const std::size_t counts = count_parts_ > 0 ? shards_.size() : 0;
  if (split_parts_ + counts > 0) {
    crew_.begin(counts, count_, split_parts_, split_);
    in_flight_ = true;
  }
  base_ = (base_ + set_) % (3 * set_);
  filled_ = 0;
  return BUILD_DONE;
}

// Every part handed over is split and counted to its end.
BuildStatus ParallelBuild::drain() {
  if (filled_ > 0) {
    const BuildStatus round = run_round();
    if (round != BUILD_DONE) return round;
  }
  if (split_parts_ > 0) {
    const BuildStatus round = run_round();
    if (round != BUILD_DONE) return round;
  }
  return counted();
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
// dictionary's arrays, which grow in steps of 100: the words given their
// final form and merged on the shards' threads once the encoding is decided
// over the whole text, as one thread's build decides it.
BuildStatus ParallelBuild::lay_out() {
  // The parts and the shards' indexes are given back while the threads
  // settle the words, as each of their blocks given back stops every thread
  // of the process a moment; where no word is to be settled, at once.
  const auto give_back = [this] {
    parts_.reset();
    splitters_.reset();
    for (const auto& shard : shards_) shard->table.index.release();
  };
  Dictionary& d = result_;
  // A text of ASCII alone has its final words already, and no two alike.
  const bool fold = votes_.well_formed + votes_.ill_formed > 0;
  const bool utf8 = decides_utf8(votes_, marks_);
  // Each shard settled on the thread that counted it, where its words are
  // in the cache and from whose memory they came.
  if (fold) {
    const BuildStatus settled =
        settle_shards(shards_.data(), shards_.size(), utf8, budget_,
                      [this, &give_back](std::size_t count, const std::function<void(std::size_t)>& task) {
                        crew_.begin(count, task, 0, task);
                        if (parts_ != nullptr) give_back();
                        crew_.wait();
                      });
    if (settled != BUILD_DONE) return settled;
  }
  if (parts_ != nullptr) give_back();
  crew_.stop();
  const BuildStatus laid = lay_out_shards(shards_.data(), shards_.size(), false, utf8, d, budget_);
  if (laid != BUILD_DONE) return laid;
  shards_.clear();
  d.utf8 = utf8;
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
