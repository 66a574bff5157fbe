#include "concordance/stream_search.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "concordance/concordance.h"
#include "concordance/file_search.h"
#include "concordance/finder.h"
#include "dictionary/utf8.h"
#include "io/text_source.h"
#include "text_stats/char_classes.h"

std::size_t concordance_batch_size = std::size_t{1} << 20;

namespace {

// A piece of the text and what was found in it: its words that start in
// [from, to) are looked at, and its line ends and UTF-8 sequences there
// counted, so that the pieces' stretches, one after another, are the text.
struct Batch {
  std::vector<unsigned char> bytes;
  std::size_t base = 0;
  std::size_t from = 0;
  std::size_t to = 0;
  std::vector<Found> found;
  std::uint64_t line_ends = 0;
  Utf8Counts counts;
  std::exception_ptr failure;
};

void search_batch(const Finder& finder, Batch& batch) {
  try {
    const unsigned char* text = batch.bytes.data();
    batch.found.assign(finder.searches(), Found{});
    batch.line_ends = finder.find_words(text, batch.bytes.size(), batch.from, batch.to, batch.base, batch.found);
    batch.counts = count_utf8(text + batch.from, batch.to - batch.from);
  } catch (...) {
    batch.failure = std::current_exception();
  }
}

// The batches in the order of the text, searched on up to `jobs` threads
// while the text is read; each one's results are added as it is done.
class Batches {
 public:
  Batches(const Finder& finder, unsigned jobs) : finder_(finder), jobs_(std::max(1u, jobs)), merged_(finder.searches()) {}
  Batches(const Batches&) = delete;
  Batches& operator=(const Batches&) = delete;
  ~Batches() {
    for (Running& running : running_) {
      if (running.thread.joinable()) running.thread.join();
    }
  }

  /// A batch to fill, its bytes' room kept from an earlier one.
  std::unique_ptr<Batch> fresh() {
    while (spare_.empty() && running_.size() >= jobs_) finish_oldest();
    if (spare_.empty()) {
      // Room for a batch and the blocks that end it, kept from the start.
      auto batch = std::make_unique<Batch>();
      batch->bytes.reserve(2 * std::max<std::size_t>(concordance_batch_size, 1));
      return batch;
    }
    std::unique_ptr<Batch> batch = std::move(spare_.back());
    spare_.pop_back();
    batch->bytes.clear();
    return batch;
  }

  /// Searches the batch, on a thread of its own where there are jobs for it.
  void start(std::unique_ptr<Batch> batch) {
    // Held before its thread starts, so that a thread is always joined.
    running_.push_back(Running{std::move(batch), {}});
    Running& running = running_.back();
    if (jobs_ > 1) {
      try {
        running.thread = std::thread(search_batch, std::cref(finder_), std::ref(*running.batch));
      } catch (const std::system_error&) {
        search_batch(finder_, *running.batch);
      }
    } else {
      search_batch(finder_, *running.batch);
    }
  }

  /// Every batch done and added; the occurrences of each search.
  std::vector<std::vector<FoundPiece>> finish(Utf8Counts* counts) {
    while (!running_.empty()) finish_oldest();
    *counts = counts_;
    return std::move(merged_);
  }

 private:
  struct Running {
    std::unique_ptr<Batch> batch;
    std::thread thread;
  };

  void finish_oldest() {
    Running running = std::move(running_.front());
    running_.pop_front();
    if (running.thread.joinable()) running.thread.join();
    Batch& batch = *running.batch;
    if (batch.failure) std::rethrow_exception(batch.failure);
    for (std::size_t k = 0; k < merged_.size(); ++k) {
      // The batch's occurrences are a piece after those before it.
      for (FoundInContext& one : batch.found[k].found) one.line += lines_before_;
      merged_[k].push_back(std::move(batch.found[k]));
    }
    lines_before_ += batch.line_ends;
    counts_.well_formed += batch.counts.well_formed;
    counts_.ill_formed += batch.counts.ill_formed;
    batch.found.clear();
    spare_.push_back(std::move(running.batch));
  }

  const Finder& finder_;
  unsigned jobs_;
  std::deque<Running> running_;
  std::vector<std::unique_ptr<Batch>> spare_;
  std::vector<std::vector<FoundPiece>> merged_;
  std::uint64_t lines_before_ = 0;
  Utf8Counts counts_;
};

// Adds a block to a batch a kilobyte at a time: some processors copy a
// large block whose ends lie at unlike places in their cache lines several
// times slower than they copy small ones, which a block and the end of a
// batch mostly are.
void append_block(std::vector<unsigned char>& bytes, const unsigned char* block, std::size_t size) {
  constexpr std::size_t PIECE = 1024;
  std::size_t at = bytes.size();
  bytes.resize(at + size);
  for (std::size_t done = 0; done < size; done += PIECE) {
    std::memcpy(bytes.data() + at + done, block + done, std::min(PIECE, size - done));
  }
}

}  // namespace

bool find_in_stream(TextSource& source, const std::vector<std::string>& given, unsigned context, unsigned jobs,
                    StreamedConcordance& result) {
  const Finder finder(searches_for(given), context);
  if (InputStream* file = source.regular_file()) {
    const FileSearch searched = find_in_file(*file, finder, jobs, result);
    if (searched != FILE_NOT_SEARCHED) return searched == FILE_SEARCHED;
  }
  Batches batches(finder, jobs);
  std::unique_ptr<Batch> batch = batches.fresh();
  source.skip_byte_order_mark();
  const unsigned char* block;
  std::size_t size;
  bool more = true;
  std::size_t enough = std::max<std::size_t>(concordance_batch_size, 1);
  while (more) {
    more = source.next_block(&block, &size);
    if (more) append_block(batch->bytes, block, size);
    if (more && batch->bytes.size() < enough) continue;
    const unsigned char* text = batch->bytes.data();
    std::size_t limit = batch->bytes.size();
    std::size_t keep = limit;
    if (more) {
      // The last word may go on in the next block; a word is looked at once
      // the words after it are all there, and the next batch starts with
      // the words before them that its first words' contexts need.
      while (limit > 0 && !WORD_SEPARATORS[text[limit - 1]]) --limit;
      limit = std::max(batch->from, context_start(text, limit, context));
      if (limit == batch->from) {
        // Words longer than a batch: it grows until their ends are read.
        enough = batch->bytes.size() * 2;
        continue;
      }
      keep = context_start(text, limit, context);
    }
    enough = std::max<std::size_t>(concordance_batch_size, 1);
    // A batch ends after an ASCII byte, where no UTF-8 sequence goes on.
    batch->to = limit;
    std::unique_ptr<Batch> next = more ? batches.fresh() : nullptr;
    if (next != nullptr) {
      next->bytes.assign(batch->bytes.begin() + static_cast<std::ptrdiff_t>(keep), batch->bytes.end());
      next->base = batch->base + keep;
      next->from = limit - keep;
    }
    batches.start(std::move(batch));
    batch = std::move(next);
  }
  Utf8Counts counts;
  std::vector<std::vector<FoundPiece>> found = batches.finish(&counts);
  result.utf8 = decides_utf8(counts, source.left_out_mark() ? 1 : 0) || counts.ill_formed == 0;
  result.pieces = std::move(found[finder.searches() == 1 || result.utf8 ? 0 : 1]);
  return !source.failed();
}
