// Command 5's work on several threads. The texts are read once, on the
// calling thread, and cut into parts between words. The parts go in rounds
// of as many as there are threads: first each thread collects one part's
// words as they came (A-Z folded), with the part's votes for the encoding;
// then each thread merges, from every part of the round in the order of the
// text, the words whose hash falls in its shard of the entries. An entry
// keeps where it first came (its part and its place there), and at the end
// the shards are laid out in that order and settled once over the whole
// text, as one thread's build does: the dictionary is byte for byte that of
// one thread.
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
#include "host/host.h"
#include "io/text_source.h"
#include "text_stats/char_classes.h"

std::size_t dictionary_part_size = std::size_t{1} << 20;

namespace {

// A part of a text, and once collected, its words as they came, their
// hashes and lengths, and its votes.
struct Part {
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  Dictionary entries;
  std::uint32_t* hashes = nullptr;
  std::size_t* lengths = nullptr;
  Utf8Counts votes;
  BuildStatus status = BUILD_DONE;

  Part() = default;
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  ~Part() {
    std::free(bytes);
    std::free(hashes);
    std::free(lengths);
  }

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

// The entries whose hashes fall in one shard, each with where it first came:
// its part's number in the high half, its place in the part in the low.
struct Shard {
  explicit Shard(AllocationBudget* budget) : table(entries, budget) {}
  Shard(const Shard&) = delete;
  Shard& operator=(const Shard&) = delete;
  ~Shard() { std::free(first_at); }

  Dictionary entries;
  EntryTable table;
  std::uint64_t* first_at = nullptr;
  std::size_t first_at_capacity = 0;
  BuildStatus status = BUILD_DONE;
};

// Threads that run one task each, all at once, as often as they are asked.
class Crew {
 public:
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
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  }

  /// Runs task(k) for every k below `tasks`, spread over the threads, and
  /// returns when all have ended.
  void run(std::size_t tasks, const std::function<void(std::size_t)>& task) {
    if (threads_.empty()) {
      for (std::size_t k = 0; k < tasks; ++k) task(k);
      return;
    }
    std::unique_lock<std::mutex> guard(lock_);
    task_ = &task;
    tasks_ = tasks;
    running_ = threads_.size();
    ++round_;
    go_.notify_all();
    done_.wait(guard, [&] { return running_ == 0; });
    task_ = nullptr;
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
  void work(std::size_t index) {
    std::size_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t)>* task;
      std::size_t tasks;
      {
        std::unique_lock<std::mutex> guard(lock_);
        go_.wait(guard, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        task = task_;
        tasks = tasks_;
      }
      for (std::size_t k = index; k < tasks; k += threads_.size()) (*task)(k);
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
  std::condition_variable done_;
  // Under the lock.
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t tasks_ = 0;
  std::size_t running_ = 0;
  std::size_t round_ = 0;
  bool stopping_ = false;
};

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
  void collect(Part& part) const;
  void merge(std::size_t shard);
  BuildStatus one_part();
  BuildStatus lay_out();

  Dictionary& result_;
  AllocationBudget* budget_;
  unsigned jobs_;
  WordHashKey key_;
  std::uint64_t seed_ = 0;
  Utf8Counts votes_;
  std::uint64_t marks_ = 0;
  std::vector<Part> parts_;    // one round's
  std::size_t filled_ = 0;     // the parts of this round handed over
  std::size_t first_part_ = 0; // the number of this round's first part
  std::vector<std::unique_ptr<Shard>> shards_;
  Crew crew_;
};

BuildStatus ParallelBuild::run(TextSequence& texts) {
  seed_ = random_seed();
  key_ = WordHashKey::from_seed(seed_);
  try {
    parts_ = std::vector<Part>(jobs_);
    shards_.reserve(jobs_);
    for (unsigned i = 0; i < jobs_; ++i) shards_.push_back(std::make_unique<Shard>(budget_));
  } catch (const std::bad_alloc&) {
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  while (TextSource* source = texts.next()) {
    const BuildStatus status = read_text(*source);
    if (status != BUILD_DONE) return status;
  }
  // A text of one part is built as one thread builds it.
  if (first_part_ == 0 && filled_ <= 1) return one_part();
  if (filled_ > 0) {
    const BuildStatus status = run_round();
    if (status != BUILD_DONE) return status;
  }
  crew_.stop();
  return lay_out();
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
    Part* part = &parts_[filled_];
    if (!part->reserve(part->size + size)) return BUILD_NO_MEMORY_BUFFER;
    std::memcpy(part->bytes + part->size, data, size);
    part->size += size;
    while (part->size >= part_size) {
      std::size_t at = std::max(searched, part_size - 1);
      while (at < part->size && !WORD_SEPARATORS[part->bytes[at]]) ++at;
      searched = at;
      if (at == part->size) break;  // one word goes on past the part's size
      // What follows the separator begins the next part, which the round
      // may have to be run for first: the rest is kept aside meanwhile.
      const std::size_t rest_size = part->size - (at + 1);
      part->size = at + 1;
      Part spare;
      if (filled_ + 1 == parts_.size()) {
        if (rest_size > 0) {
          if (!spare.reserve(rest_size)) return BUILD_NO_MEMORY_BUFFER;
          std::memcpy(spare.bytes, part->bytes + at + 1, rest_size);
          spare.size = rest_size;
        }
      } else {
        Part& next = parts_[filled_ + 1];
        if (!next.reserve(std::max(rest_size, part_size))) return BUILD_NO_MEMORY_BUFFER;
        std::memcpy(next.bytes, part->bytes + at + 1, rest_size);
        next.size = rest_size;
      }
      const BuildStatus ended = end_part();
      if (ended != BUILD_DONE) return ended;
      part = &parts_[filled_];
      if (spare.size > 0) {
        if (!part->reserve(std::max(rest_size, part_size))) return BUILD_NO_MEMORY_BUFFER;
        std::memcpy(part->bytes, spare.bytes, rest_size);
        part->size = rest_size;
      }
      searched = 0;
    }
  }
  if (first && source.left_out_mark()) ++marks_;
  if (source.failed()) return BUILD_READ_ERROR;
  return parts_[filled_].size > 0 ? end_part() : BUILD_DONE;
}

// The part being filled is complete; a full round is run.
BuildStatus ParallelBuild::end_part() {
  ++filled_;
  return filled_ == parts_.size() ? run_round() : BUILD_DONE;
}

BuildStatus ParallelBuild::run_round() {
  if (first_part_ == 0) crew_.start(jobs_);
  crew_.run(filled_, [this](std::size_t k) { collect(parts_[k]); });
  for (std::size_t k = 0; k < filled_; ++k) {
    if (parts_[k].status != BUILD_DONE) return parts_[k].status;
    votes_.well_formed += parts_[k].votes.well_formed;
    votes_.ill_formed += parts_[k].votes.ill_formed;
  }
  crew_.run(shards_.size(), [this](std::size_t shard) { merge(shard); });
  // The words the shards did not take are freed by the thread that made
  // them, as the allocator frees fastest.
  crew_.run(filled_, [this](std::size_t k) { release_dictionary(parts_[k].entries); });
  for (const auto& shard : shards_) {
    if (shard->status != BUILD_DONE) return shard->status;
  }
  for (std::size_t k = 0; k < filled_; ++k) parts_[k].size = 0;
  first_part_ += filled_;
  filled_ = 0;
  return BUILD_DONE;
}

// A part's words as they came, as one text whose end ends a word, each
// hashed for its shard.
void ParallelBuild::collect(Part& part) const {
  Builder builder(part.entries, budget_);
  const bool built = builder.start(seed_) && builder.add_text(part.bytes, part.size) && builder.end_text();
  part.status = built ? BUILD_DONE : builder.status();
  part.votes = built ? builder.votes() : Utf8Counts{};
  if (!built) return;
  const std::size_t n = part.entries.size + 1;
  if (auto* hashes = static_cast<std::uint32_t*>(std::realloc(part.hashes, n * sizeof(std::uint32_t)))) {
    part.hashes = hashes;
  } else {
    part.status = BUILD_NO_MEMORY_WORDS_GROWTH;
    return;
  }
  if (auto* lengths = static_cast<std::size_t*>(std::realloc(part.lengths, n * sizeof(std::size_t)))) {
    part.lengths = lengths;
  } else {
    part.status = BUILD_NO_MEMORY_WORDS_GROWTH;
    return;
  }
  for (std::size_t i = 0; i < part.entries.size; ++i) {
    part.lengths[i] = std::strlen(part.entries.words[i]);
    part.hashes[i] = hash_word(reinterpret_cast<const unsigned char*>(part.entries.words[i]), part.lengths[i], key_);
  }
}

// The shard a hash falls in: by its high bits, as the index goes by its low.
inline std::size_t shard_of(std::uint32_t hash, std::size_t shards) {
  return static_cast<std::size_t>((std::uint64_t{hash} * shards) >> 32);
}

// Merges the round's words of one shard, part after part in the text's
// order, each counted into the shard's entry or made one.
void ParallelBuild::merge(std::size_t which) {
  Shard& shard = *shards_[which];
  if (shard.status != BUILD_DONE) return;
  if (shard.entries.words == nullptr) {
    shard.status = shard.table.start(seed_);
    if (shard.status == BUILD_DONE) shard.status = shard.table.start_counts();
    if (shard.status != BUILD_DONE) return;
  }
  for (std::size_t k = 0; k < filled_; ++k) {
    Part& part = parts_[k];
    for (std::size_t i = 0; i < part.entries.size; ++i) {
      if (shard_of(part.hashes[i], shards_.size()) != which) continue;
      const std::size_t before = shard.entries.size;
      bool taken = false;
      shard.status = shard.table.take(part.entries.words[i], part.lengths[i], part.entries.counts[i],
                                      part.hashes[i], &taken);
      if (shard.status != BUILD_DONE) return;
      if (!taken) continue;  // counted into its entry; freed with the part
      part.entries.words[i] = nullptr;
      if (before == shard.first_at_capacity) {
        const std::size_t larger = std::max<std::size_t>(Dictionary::GROWTH_STEP, 2 * shard.first_at_capacity);
        auto* grown = static_cast<std::uint64_t*>(std::realloc(shard.first_at, larger * sizeof(std::uint64_t)));
        if (grown == nullptr) {
          shard.status = BUILD_NO_MEMORY_WORDS_GROWTH;
          return;
        }
        shard.first_at = grown;
        shard.first_at_capacity = larger;
      }
      shard.first_at[before] = std::uint64_t{first_part_ + k} << 32 | i;
    }
  }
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
  struct Place {
    std::uint64_t first_at;
    std::uint32_t shard;
    std::uint32_t entry;
  };
  std::size_t total = 0;
  for (const auto& shard : shards_) total += shard->entries.size;
  if (total > WordIndex::MAX_ENTRIES) return BUILD_NO_MEMORY_WORDS_GROWTH;
  std::unique_ptr<Place[]> places(new (std::nothrow) Place[total + 1]);
  if (places == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  std::size_t n = 0;
  for (std::uint32_t s = 0; s < shards_.size(); ++s) {
    for (std::size_t i = 0; i < shards_[s]->entries.size; ++i) {
      places[n++] = {shards_[s]->first_at[i], s, static_cast<std::uint32_t>(i)};
    }
  }
  std::sort(places.get(), places.get() + total,
            [](const Place& a, const Place& b) { return a.first_at < b.first_at; });
  const std::size_t capacity =
      std::max<std::size_t>(1, (total + Dictionary::GROWTH_STEP - 1) / Dictionary::GROWTH_STEP) *
      Dictionary::GROWTH_STEP;
  Dictionary& d = result_;
  d.words = static_cast<char**>(allocate(budget_, capacity * sizeof(char*)));
  if (d.words == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
  d.counts = static_cast<std::int64_t*>(allocate(budget_, capacity * sizeof(std::int64_t)));
  if (d.counts == nullptr) return BUILD_NO_MEMORY_COUNTS_GROWTH;
  std::memset(d.counts, 0, capacity * sizeof(std::int64_t));
  d.capacity = capacity;
  for (std::size_t i = 0; i < total; ++i) {
    Dictionary& from = shards_[places[i].shard]->entries;
    d.words[i] = std::exchange(from.words[places[i].entry], nullptr);
    d.counts[i] = from.counts[places[i].entry];
  }
  d.size = total;
  places.reset();
  for (const auto& shard : shards_) release_dictionary(shard->entries);
  EntryTable table(d, budget_);
  table.block = capacity;
  if (!table.index.create(seed_)) return BUILD_NO_MEMORY_WORDS_GROWTH;
  bool utf8 = false;
  const BuildStatus status = settle_build(table, votes_, marks_, &utf8);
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
