#include "letters/reader_build.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "dictionary/entry_table.h"
#include "dictionary/utf8.h"
#include "dictionary/word_counter.h"
#include "host/host.h"
#include "io/text_source.h"
#include "letters/part_tables.h"
#include "letters/words_in_order.h"
#include "letters/reader_dictionary.h"
#include "letters/reader_words.h"

std::size_t reader_part_size = std::size_t{1} << 20;

namespace {

struct Part {
  Part() = default;
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  ~Part() {
    if (own_bytes) std::free(bytes);
  }

  bool reserve(std::size_t wanted) {
    if (wanted <= capacity) return true;
    const std::size_t larger = std::max(wanted, 2 * capacity);
    auto* grown = static_cast<unsigned char*>(own_bytes ? std::realloc(bytes, larger) : std::malloc(larger));
    if (grown == nullptr) return false;
    if (!own_bytes && size > 0) std::memcpy(grown, bytes, size);
    bytes = grown;
    capacity = larger;
    own_bytes = true;
    return true;
  }

  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  bool own_bytes = true;  // else they lie in one of the build's slabs
  std::size_t index = 0;  // its place among the text's parts
  bool kept = false;      // held to the end, to be read again if need be
  bool voted = false;     // its votes for the encoding counted
  bool ascii = false;     // then: every byte below 0x80
};

// The room of the parts kept to the end, taken in large blocks on large
// pages, so that a text of a hundred megabytes faults in tens of pages
// rather than tens of thousands, each of which stops every thread.
class Slabs {
 public:
  Slabs() = default;
  Slabs(const Slabs&) = delete;
  Slabs& operator=(const Slabs&) = delete;
  ~Slabs() { release(); }

  void release() {
    for (unsigned char* slab : slabs_) free_table(slab, SLAB);
    slabs_.clear();
    left_ = 0;
  }

  /// `bytes` of room, or nullptr when there is none.
  unsigned char* take(std::size_t bytes) {
    if (bytes > SLAB) return nullptr;
    if (slabs_.empty() || left_ < bytes) {
      slabs_.reserve(slabs_.size() + 1);
      auto* slab = static_cast<unsigned char*>(allocate_table(SLAB));
      if (slab == nullptr) return nullptr;
      slabs_.push_back(slab);
      left_ = SLAB;
    }
    unsigned char* room = slabs_.back() + (SLAB - left_);
    left_ -= bytes;
    return room;
  }

 private:
  static constexpr std::size_t SLAB = std::size_t{32} << 20;
  std::vector<unsigned char*> slabs_;
  std::size_t left_ = 0;
};

bool is_blank(unsigned char byte) {
  return byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r' || byte == '\f' || byte == '\v';
}

// Whether no byte is from 0x80 up, eight at a time, to the first that is.
bool all_ascii(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes + i, 8);
    if ((eight & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < size; ++i) {
    if (bytes[i] >= 0x80) return false;
  }
  return true;
}

LetterEncoding decided(const Utf8Counts& votes, std::uint64_t marks) {
  return decides_utf8(votes, marks) || votes.ill_formed == 0 ? LETTERS_UTF8 : LETTERS_WINDOWS_1251;
}

class Build {
 public:
  Build(bool digits, unsigned jobs) : jobs_(jobs < 1 ? 1 : jobs) { rule_.digits = digits; }
  Build(const Build&) = delete;
  Build& operator=(const Build&) = delete;
  ~Build() { stop(); }

  BuildStatus run(TextSource& source, Dictionary& result);

 private:
  BuildStatus read(TextSource& source);
  void start(bool threads);
  void start_threads();
  void stop();
  void work(std::size_t worker);
  void count(std::size_t worker, Part& part);
  Part* take_part();
  void hand_out(Part* part);
  void publish(Part* part);

  const unsigned jobs_;
  LetterRule rule_;
  std::vector<std::unique_ptr<PartTable>> tables_[2];  // of the parts read at once, and of those kept
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable work_ready_;
  std::condition_variable part_free_;
  std::deque<Part*> queue_;
  std::vector<Part*> free_;
  Slabs slabs_;  // before the parts, which may lie in them
  std::vector<std::unique_ptr<Part>> owned_;
  std::vector<Part*> kept_;
  std::size_t in_flight_ = 0;
  bool closed_ = false;
  std::size_t parts_ = 0;
  std::vector<Utf8Counts> votes_;  // of each thread's parts
  std::uint64_t marks_ = 0;
  bool keeping_ = false;
  Part* held_ = nullptr;  // the first part, until a second comes
  // On threads, each part's new words are gathered in the text's order as
  // soon as the parts before it are counted, by the thread that finds them
  // so.
  struct News {
    bool ready = false;
    std::size_t table = 0;
    std::size_t begin = 0;
    std::vector<const char*> words;
  };
  void report(std::size_t part, News news);
  bool gathering_ = false;
  WordsInOrder in_order_;
  std::mutex news_lock_;
  std::vector<News> news_;  // by part, until gathered
  std::size_t gathered_ = 0;
  bool gathering_now_ = false;
  bool gathering_failed_ = false;
};

void Build::start(bool threads) {
  for (auto& stage : tables_) {
    while (stage.size() < jobs_) stage.push_back(std::make_unique<PartTable>());
  }
  votes_.resize(jobs_);
  closed_ = false;
  if (threads) start_threads();
}

void Build::start_threads() {
  if (jobs_ == 1) return;
  for (std::size_t i = 0; i < jobs_; ++i) {
    try {
      threads_.emplace_back([this, i] { work(i); });
    } catch (const std::system_error&) {
      break;  // the threads started do it all; with none, the calling thread
    }
  }
}

void Build::stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    closed_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void Build::work(std::size_t worker) {
  for (;;) {
    Part* part;
    {
      std::unique_lock<std::mutex> guard(lock_);
      work_ready_.wait(guard, [this] { return !queue_.empty() || closed_; });
      if (queue_.empty()) return;
      part = queue_.front();
      queue_.pop_front();
    }
    count(worker, *part);
    {
      std::lock_guard<std::mutex> guard(lock_);
      --in_flight_;
      if (!part->kept) free_.push_back(part);
    }
    part_free_.notify_one();
  }
}

void Build::count(std::size_t worker, Part& part) {
  PartTable& table = *tables_[part.kept ? 1 : 0][worker];
  // The votes for the encoding, counted once.
  if (!part.voted) {
    const Utf8Counts votes = count_utf8(part.bytes, part.size);
    part.ascii = votes.well_formed + votes.ill_formed == 0;
    part.voted = true;
    votes_[worker].well_formed += votes.well_formed;
    votes_[worker].ill_formed += votes.ill_formed;
  }
  const std::size_t begin = table.entries.size;
  try {
    table.count(part.bytes, part.size, part.index, part.ascii, rule_);
  } catch (const std::bad_alloc&) {
    if (table.status == BUILD_DONE) table.status = BUILD_NO_MEMORY_WORD;
  }
  if (!gathering_) return;
  News news;
  news.table = (part.kept ? jobs_ : 0) + worker;
  news.begin = begin;
  try {
    if (table.status == BUILD_DONE) news.words.assign(table.entries.words + begin, table.entries.words + table.entries.size);
    report(part.index, std::move(news));
  } catch (const std::bad_alloc&) {
    std::lock_guard<std::mutex> guard(news_lock_);
    gathering_failed_ = true;
  }
}

void Build::report(std::size_t part, News news) {
  std::unique_lock<std::mutex> guard(news_lock_);
  if (news_.size() <= part) news_.resize(part + 1);
  news_[part] = std::move(news);
  news_[part].ready = true;
  if (gathering_now_) return;
  gathering_now_ = true;
  while (gathered_ < news_.size() && news_[gathered_].ready && !gathering_failed_) {
    const News next = std::move(news_[gathered_]);
    news_[gathered_].words.clear();
    ++gathered_;
    guard.unlock();
    bool taken = true;
    try {
      in_order_.take(next.table, next.begin, next.words);
    } catch (const std::bad_alloc&) {
      taken = false;
    }
    guard.lock();
    if (!taken) gathering_failed_ = true;
  }
  gathering_now_ = false;
}

// A part to fill: one given back, or a new one while few are in flight.
Part* Build::take_part() {
  std::unique_lock<std::mutex> guard(lock_);
  const std::size_t most = 2 * threads_.size() + 2;
  part_free_.wait(guard, [&] { return !free_.empty() || in_flight_ < most; });
  if (!free_.empty()) {
    Part* part = free_.back();
    free_.pop_back();
    part->size = 0;
    part->voted = false;
    return part;
  }
  owned_.push_back(std::make_unique<Part>());
  Part* part = owned_.back().get();
  // Every part from the first kept one on is kept too.
  if (keeping_) {
    const std::size_t room = reader_part_size + (std::size_t{64} << 10);
    if (unsigned char* bytes = slabs_.take(room)) {
      part->bytes = bytes;
      part->capacity = room;
      part->own_bytes = false;
    }
  }
  return part;
}

void Build::hand_out(Part* part) {
  if (threads_.empty()) {
    count(0, *part);
    if (!part->kept) free_.push_back(part);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back(part);
    ++in_flight_;
  }
  work_ready_.notify_one();
}

void Build::publish(Part* part) {
  part->index = parts_++;
  // Read as the first part would be read alone.
  if (part->index == 0) rule_.encoding = decided(count_utf8(part->bytes, part->size), marks_);
  if (!keeping_ && !all_ascii(part->bytes, part->size)) keeping_ = true;
  part->kept = keeping_;
  if (part->kept) kept_.push_back(part);
  // A text of one part takes no thread: the first waits for the second.
  if (part->index == 0) {
    held_ = part;
    return;
  }
  if (part->index == 1) {
    start_threads();
    gathering_ = !threads_.empty();
    hand_out(held_);
    held_ = nullptr;
  }
  hand_out(part);
}

// Reads the text into parts, each ended after the first blank or line end
// from its reader_part_size-th byte on, or by the text's end.
BuildStatus Build::read(TextSource& source) {
  const std::size_t part_size = std::max<std::size_t>(reader_part_size, 1);
  source.skip_byte_order_mark();
  Part* part = take_part();
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
    if (source.left_out_mark()) marks_ = 1;
    while (size > 0) {
      std::size_t take = size;
      bool ends = false;
      if (part->size + size >= part_size) {
        std::size_t from = part->size + 1 >= part_size ? 0 : part_size - 1 - part->size;
        while (from < size && !is_blank(data[from])) ++from;
        if (from < size) {
          take = from + 1;
          ends = true;
        }
      }
      if (!part->reserve(std::max(part->size + take, part_size + 4096))) return BUILD_NO_MEMORY_BUFFER;
      std::memcpy(part->bytes + part->size, data, take);
      part->size += take;
      data += take;
      size -= take;
      if (ends) {
        publish(part);
        part = take_part();
      }
    }
  }
  if (part->size > 0) {
    publish(part);
  } else {
    std::lock_guard<std::mutex> guard(lock_);
    free_.push_back(part);
  }
  if (held_ != nullptr) hand_out(held_);
  held_ = nullptr;
  return source.failed() ? BUILD_READ_ERROR : BUILD_DONE;
}

BuildStatus Build::run(TextSource& source, Dictionary& result) {
  release_dictionary(result);
  start(false);
  BuildStatus status = read(source);
  stop();
  // The whole text decides; the kept parts, read otherwise, are read again.
  Utf8Counts votes;
  for (const Utf8Counts& some : votes_) {
    votes.well_formed += some.well_formed;
    votes.ill_formed += some.ill_formed;
  }
  const LetterEncoding encoding = decided(votes, marks_);
  if (status == BUILD_DONE && encoding != rule_.encoding && !kept_.empty()) {
    gathering_ = false;
    rule_.encoding = encoding;
    for (auto& table : tables_[1]) table = std::make_unique<PartTable>();
    start(kept_.size() > 1);
    for (Part* part : kept_) hand_out(part);
    stop();
  }
  rule_.encoding = encoding;
  for (const auto& stage : tables_) {
    for (const auto& table : stage) {
      if (status == BUILD_DONE) status = table->status;
    }
  }
  // The text is counted: its room goes back before the tables are laid
  // together.
  kept_.clear();
  free_.clear();
  owned_.clear();
  slabs_.release();
  if (status == BUILD_DONE) {
    std::vector<PartTable*> tables;
    for (const auto& stage : tables_) {
      for (const auto& table : stage) tables.push_back(table.get());
    }
    const bool utf8 = encoding == LETTERS_UTF8;
    status = gathering_ && gathered_ == parts_ && !gathering_failed_
                 ? in_order_.finish(tables, utf8, jobs_, result)
                 : lay_tables_together(tables, utf8, jobs_, result);
  }
  if (status != BUILD_DONE) release_dictionary(result);
  return status;
}

}  // namespace

BuildStatus build_reader_dictionary(TextSource& source, bool digits, unsigned jobs, Dictionary& result) {
  try {
    Build build(digits, jobs);
    return build.run(source, result);
  } catch (const std::bad_alloc&) {
    release_dictionary(result);
    return BUILD_NO_MEMORY_BUFFER;
  }
}
