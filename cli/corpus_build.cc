#include "cli/corpus_build.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "cli/texts.h"
#include "corpus/corpus.h"
#include "dictionary/corpus_merge.h"
#include "host/directory_listing.h"
#include "io/writer.h"
#include "language/language.h"

namespace {

enum Outcome { WAITING, BUILT, NOT_OPENED, READ_FAILED, NO_MEMORY };

struct FileJob {
  std::uint32_t index = 0;
  std::unique_ptr<TextSource> source;
  bool large = false;
  HeldOutput messages;  // kept until the files before it are done
  const std::string* name = nullptr;
  std::string lines;  // what the file's own dictionary became, where it is not merged
  Outcome outcome = WAITING;  // under the run's lock once handed out
};

// A file of this many bytes is built on every thread, one such file at a
// time, rather than on one thread beside the others.
constexpr std::uint64_t LARGE_FILE = std::uint64_t{8} << 20;

// The calling thread opens the files in their order, a few ahead of the
// one it waits for, and hands them to the threads; it says what became of
// each file in that order. All that speaks to the system is done on it;
// the threads only read the files they are handed and build.
class FilesRun {
 public:
  // Each file is merged into `merge`, or, without one, shaped by `shape`
  // and kept in its job.
  FilesRun(unsigned threads, ShardedMerge* merge, const ShapeFile* shape)
      : threads_wanted_(threads), merge_(merge), shape_(shape) {}
  FilesRun(const FilesRun&) = delete;
  FilesRun& operator=(const FilesRun&) = delete;
  ~FilesRun() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void start() {
    for (unsigned i = 0; i < threads_wanted_; ++i) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  /// Builds `job` on a thread, or here when there is none.
  void hand(FileJob& job) {
    if (threads_.empty()) {
      build(job, builder_);
      return;
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      queue_.push_back(&job);
    }
    work_.notify_one();
  }

  /// Waits until `job` is built or has failed.
  Outcome wait_for(FileJob& job) {
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [&] { return job.outcome != WAITING; });
    return job.outcome;
  }

  bool threaded() const { return !threads_.empty(); }

 private:
  void work() {
    FileBuilder builder;
    for (;;) {
      FileJob* job;
      {
        std::unique_lock<std::mutex> guard(lock_);
        work_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        job = queue_.front();
        queue_.pop_front();
      }
      build(*job, builder);
    }
  }

  // As one thread builds one file of a corpus: a file not read to its end
  // keeps nothing, and memory that runs out ends the run. A file merged
  // into the corpus is built with the thread's `builder`, whose room stays
  // from file to file; one shaped on its own, which may do as it likes
  // with its dictionary, has one of its own.
  void build(FileJob& job, FileBuilder& builder) {
    Outcome outcome = BUILT;
    try {
      Dictionary own;
      Dictionary* built = &own;
      BuildStatus status;
      if (job.large) {
        std::lock_guard<std::mutex> one_at_a_time(large_lock_);
        status = build_dictionary(*job.source, own, nullptr, threads_wanted_);
      } else if (merge_ != nullptr) {
        status = builder.build(*job.source);
        built = &builder.dictionary();
      } else {
        status = build_dictionary(*job.source, own, nullptr, 1);
      }
      if (status != BUILD_DONE && status != BUILD_READ_ERROR) {
        outcome = NO_MEMORY;
      } else if (job.source->failed()) {
        outcome = READ_FAILED;
      } else if (merge_ != nullptr) {
        if (built != &builder.dictionary() || !builder.ascii()) convert_to_utf8(*built);
        merge_->add(*built, job.index);
      } else {
        job.lines = (*shape_)(*job.name, own);
      }
    } catch (const std::bad_alloc&) {
      outcome = NO_MEMORY;
    }
    job.source.reset();
    {
      std::lock_guard<std::mutex> guard(lock_);
      job.outcome = outcome;
    }
    done_.notify_all();
  }

  unsigned threads_wanted_;
  ShardedMerge* merge_;
  const ShapeFile* shape_;
  std::vector<std::thread> threads_;
  FileBuilder builder_;  // the calling thread's, where no thread could be started
  std::mutex large_lock_;
  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable done_;
  // Under the lock.
  std::deque<FileJob*> queue_;
  bool stopping_ = false;
};

// Builds `inputs` on `threads` threads and says what became of each in its
// turn: `read(index, job)` for each file built; false when one was left out.
template <typename Read>
bool run_files(Host& host, const std::vector<std::string>& inputs, Errors& errors, Progress& progress,
               unsigned threads, ShardedMerge* merge, const ShapeFile* shape, Read read) {
  std::deque<FileJob> jobs;
  bool all_read = true;
  FilesRun run(threads, merge, shape);
  run.start();
  // Enough files open ahead that no thread waits for one.
  const std::size_t ahead = 2 * std::size_t{threads} + 2;
  std::size_t opened = 0;
  for (std::size_t said = 0; said < inputs.size(); ++said) {
    for (; opened < inputs.size() && opened < said + ahead; ++opened) {
      FileJob& job = jobs.emplace_back();
      job.index = static_cast<std::uint32_t>(opened);
      job.name = &inputs[opened];
      Errors held(job.messages);
      job.source = open_input(host, inputs[opened], held);
      if (job.source == nullptr) {
        job.outcome = NOT_OPENED;
        continue;
      }
      job.large = run.threaded() && size_of_file(inputs[opened]) >= LARGE_FILE;
      run.hand(job);
    }
    FileJob& job = jobs.front();
    const Outcome outcome = run.wait_for(job);
    progress.next_file();
    const std::string& said_of_it = job.messages.text;
    if (!said_of_it.empty()) host.error_output().write(said_of_it.data(), said_of_it.size());
    if (outcome == NO_MEMORY) throw std::bad_alloc();
    if (outcome == BUILT) {
      progress.add(size_of_file(inputs[said]));
      read(said, job);
    } else {
      if (outcome == READ_FAILED) errors.say(inputs[said], translated(CLI_READ_ERROR));
      all_read = false;
    }
    jobs.pop_front();
  }
  return all_read;
}

}  // namespace

bool builds_files_on_threads(const Options& options, const std::vector<std::string>& inputs, unsigned threads) {
  if (threads < 2 || inputs.size() < 2 || options.merge || options.ngrams != 0 ||
      options.letters || options.unicode || options.format == FORMAT_FILE) {
    return false;
  }
  for (const std::string& file : inputs) {
    if (is_standard_input(file)) return false;
  }
  return true;
}

bool build_files_on_threads(Host& host, const std::vector<std::string>& inputs, Errors& errors, Progress& progress,
                            unsigned threads, Dictionary& result, std::vector<std::string>& read) {
  ShardedMerge merge(2 * std::size_t{threads}, threads);
  const bool all_read = run_files(host, inputs, errors, progress, threads, &merge, nullptr,
                                  [&](std::size_t index, FileJob&) { read.push_back(inputs[index]); });
  result = merge.take(true);
  return all_read;
}

bool build_each_file_on_threads(Host& host, const std::vector<std::string>& inputs, Errors& errors,
                                Progress& progress, unsigned threads, const ShapeFile& shape, const TakeFile& take) {
  return run_files(host, inputs, errors, progress, threads, nullptr, &shape,
                   [&](std::size_t, FileJob& job) { take(job.lines); });
}
