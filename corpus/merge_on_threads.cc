#include "corpus/merge_on_threads.h"

#include <cstdlib>
#include <functional>
#include <new>
#include <queue>
#include <system_error>
#include <utility>

#include "dictionary/word_hash.h"
#include "host/host.h"

namespace {

// Batches read and not yet merged by every thread, past which the reader waits.
constexpr std::size_t IN_FLIGHT = 64;
// More threads than this share the words no quicker than it.
constexpr unsigned MOST_THREADS = 32;

// The thread whose share a word of that hash is in: by its high bits, as
// the low ones choose its slot in the share's index.
unsigned share_of(std::uint64_t hash, unsigned shares) {
  return static_cast<unsigned>(((hash >> 32) * shares) >> 32);
}

}  // namespace

MergeOnThreads::MergeOnThreads(unsigned jobs) : key_(WordHashKey::from_seed(random_seed())) {
  if (jobs > MOST_THREADS) jobs = MOST_THREADS;
  for (unsigned k = 0; k < jobs; ++k) shares_.push_back(std::make_unique<Share>(key_));
  for (unsigned k = 0; k < jobs; ++k) {
    try {
      threads_.emplace_back(&MergeOnThreads::run, this, k);
    } catch (const std::system_error&) {
      break;  // the threads started share the words among them
    }
  }
  // No thread reads shares_ before the first batch, which comes under the lock.
  shares_.resize(threads_.size());
}

MergeOnThreads::~MergeOnThreads() { stop(); }

void MergeOnThreads::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  more_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void MergeOnThreads::take(ReadBatch& read) {
  auto batch = std::make_shared<Batch>();
  batch->read = std::move(read);
  read.clear();
  // Moved, a short string of copies may have moved with it.
  batch->read.place_copies();
  if (batch->read.hashes.size() != batch->read.entries.size()) {
    batch->read.hashes.clear();
    for (const ReadEntry& entry : batch->read.entries) batch->read.hashes.push_back(hash_of(entry, key_));
  }
  batch->text = text_;
  batch->first = entries_;
  batch->left = started_threads();
  entries_ += batch->read.entries.size();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return batches_.size() < IN_FLIGHT; });
    batches_.push_back(std::move(batch));
  }
  more_.notify_all();
}

void MergeOnThreads::run(unsigned share) {
  bool failed = false;
  for (std::uint64_t next = 0;; ++next) {
    std::shared_ptr<Batch> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      more_.wait(lock, [&] { return next < front_ + batches_.size() || closed_; });
      if (next >= front_ + batches_.size()) return;
      batch = batches_[next - front_];
    }
    // A thread that ran out of memory still counts the batches off, so that
    // the reader is not kept waiting; finish() tells of it.
    if (!failed) {
      try {
        merge_batch(*batch, share);
      } catch (...) {
        failed = true;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --batch->left;
    // Each thread takes the batches in order, so the first ones are done first.
    bool freed = false;
    while (!batches_.empty() && batches_.front()->left == 0) {
      batches_.pop_front();
      ++front_;
      freed = true;
    }
    if (freed) room_.notify_all();
  }
}

void MergeOnThreads::merge_batch(const Batch& batch, unsigned share) {
  Share& own = *shares_[share];
  own.mine.clear();
  own.hashes.clear();
  own.sequences.clear();
  const std::vector<ReadEntry>& entries = batch.read.entries;
  const std::vector<std::uint64_t>& hashes = batch.read.hashes;
  const unsigned shares = started_threads();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (share_of(hashes[i], shares) != share) continue;
    own.mine.push_back(entries[i]);
    own.hashes.push_back(hashes[i]);
    own.sequences.push_back(batch.first + i);
  }
  own.corpus.add_entries(own.mine.data(), own.mine.size(), own.hashes.data(), own.sequences.data(), &own.firsts);
}

Dictionary MergeOnThreads::finish() {
  stop();
  if (failure_) std::rethrow_exception(failure_);
  std::vector<Dictionary> parts;
  std::size_t total = 0;
  for (const std::unique_ptr<Share>& share : shares_) {
    parts.push_back(share->corpus.take());
    total += parts.back().size;
  }
  Dictionary merged;
  merged.utf8 = true;
  merged.capacity = total > Dictionary::GROWTH_STEP ? total : Dictionary::GROWTH_STEP;
  merged.words = static_cast<char**>(std::calloc(merged.capacity, sizeof(char*)));
  merged.counts = static_cast<std::int64_t*>(std::calloc(merged.capacity, sizeof(std::int64_t)));
  merged.ranges = static_cast<std::int64_t*>(std::calloc(merged.capacity, sizeof(std::int64_t)));
  if (merged.words == nullptr || merged.counts == nullptr || merged.ranges == nullptr) throw std::bad_alloc();
  // The shares' entries taken in the order of their first appearance.
  using Next = std::pair<std::uint64_t, std::size_t>;  // the number of a share's next entry, the share
  std::priority_queue<Next, std::vector<Next>, std::greater<Next>> next;
  std::vector<std::size_t> taken(parts.size(), 0);
  for (std::size_t s = 0; s < parts.size(); ++s) {
    if (parts[s].size > 0) next.push({shares_[s]->firsts[0], s});
  }
  while (!next.empty()) {
    const std::size_t s = next.top().second;
    next.pop();
    const std::size_t i = taken[s]++;
    merged.words[merged.size] = std::exchange(parts[s].words[i], nullptr);
    merged.counts[merged.size] = parts[s].counts[i];
    merged.ranges[merged.size] = parts[s].ranges[i];
    ++merged.size;
    if (taken[s] < parts[s].size) next.push({shares_[s]->firsts[taken[s]], s});
  }
  return merged;
}
