// Dictionaries read back merged on several threads: each thread keeps the
// words of its own share (told by their hashes), looking up every batch of
// entries as it comes, while the caller reads on. Every new word keeps its
// number among all the entries, so the shares are laid out at the end in
// the order of first appearance, as one Corpus would hold them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corpus/corpus.h"

class MergeOnThreads : public EntrySink {
 public:
  /// Starts up to `jobs` threads; as many as could be started share the
  /// words (started_threads() says how many, 0 when none could be).
  explicit MergeOnThreads(unsigned jobs);
  MergeOnThreads(const MergeOnThreads&) = delete;
  MergeOnThreads& operator=(const MergeOnThreads&) = delete;
  ~MergeOnThreads() override;

  unsigned started_threads() const { return static_cast<unsigned>(threads_.size()); }
  /// The text the next batches' words lie in, kept until they are merged.
  void hold(std::shared_ptr<const std::string> text) { text_ = std::move(text); }
  /// Hands the batch to the threads, waiting while many are in flight.
  void take(ReadBatch& batch) override;
  const WordHashKey* hash_key() const override { return &key_; }
  /// Waits for the threads and returns the merged dictionary, in UTF-8 with
  /// its ranges. Throws std::bad_alloc when memory ran out on a thread.
  Dictionary finish();

 private:
  struct Batch {
    ReadBatch read;
    std::shared_ptr<const std::string> text;
    std::uint64_t first = 0;  // the number of its first entry among all
    unsigned left = 0;        // threads yet to merge it
  };
  struct Share {
    explicit Share(const WordHashKey& key) : corpus(true, key) {}
    Corpus corpus;
    std::vector<std::uint64_t> firsts;  // of each of its entries
    std::vector<ReadEntry> mine;        // of a batch, with their hashes and numbers
    std::vector<std::uint64_t> hashes;
    std::vector<std::uint64_t> sequences;
  };

  void run(unsigned share);
  void merge_batch(const Batch& batch, unsigned share);
  void stop();

  std::mutex mutex_;
  std::condition_variable more_;  // a batch came, or the end
  std::condition_variable room_;  // a batch was merged by all
  std::deque<std::shared_ptr<Batch>> batches_;
  std::uint64_t front_ = 0;  // the number of batches_.front() among all batches
  bool closed_ = false;
  std::exception_ptr failure_;
  std::uint64_t entries_ = 0;
  WordHashKey key_;
  std::shared_ptr<const std::string> text_;
  std::vector<std::unique_ptr<Share>> shares_;
  std::vector<std::thread> threads_;
};
