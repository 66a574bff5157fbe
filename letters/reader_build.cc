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
#include "letters/ascii_words.h"
#include "letters/reader_dictionary.h"
#include "letters/reader_words.h"

std::size_t reader_part_size = std::size_t{1} << 20;

namespace {

struct Part {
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

  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::size_t index = 0;  // its place among the text's parts
  bool kept = false;      // held to the end, to be read again if need be
  bool ascii = false;     // every byte below 0x80
};

// The entries one thread counted, and which of them each of its parts
// brought first: a part's new entries are those from `begin` to `end`.
struct Table {
  struct Segment {
    std::size_t part;
    std::size_t begin;
    std::size_t end;
  };

  void count(const Part& part, LetterRule rule) {
    if (status != BUILD_DONE) return;
    if (counter == nullptr) {
      counter = std::make_unique<WordCounter>(entries);
      if (!counter->start()) {
        status = counter->status();
        return;
      }
    }
    const std::size_t begin = entries.size;
    const bool counted = part.ascii ? count_ascii_words_into(part.bytes, part.size, rule.digits, *counter, scratch)
                                    : count_reader_words_into(part.bytes, part.size, rule, *counter);
    if (!counted) {
      status = counter->status();
      return;
    }
    if (entries.size > begin) segments.push_back({part.index, begin, entries.size});
  }

  Dictionary entries;
  std::unique_ptr<WordCounter> counter;
  std::vector<Segment> segments;
  BuildStatus status = BUILD_DONE;
  AsciiScratch scratch;
};

bool is_blank(unsigned char byte) {
  return byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r' || byte == '\f' || byte == '\v';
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
  void start();
  void stop();
  void work(std::size_t worker);
  void count(std::size_t worker, Part& part);
  Part* take_part();
  void hand_out(Part* part);
  void publish(Part* part);
  BuildStatus lay_together(Dictionary& result);

  const unsigned jobs_;
  LetterRule rule_;
  std::vector<std::unique_ptr<Table>> tables_[2];  // of the parts read at once, and of those kept
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable work_ready_;
  std::condition_variable part_free_;
  std::deque<Part*> queue_;
  std::vector<Part*> free_;
  std::vector<std::unique_ptr<Part>> owned_;
  std::vector<Part*> kept_;
  std::size_t in_flight_ = 0;
  bool closed_ = false;
  std::size_t parts_ = 0;
  Utf8Counts votes_;
  std::uint64_t marks_ = 0;
  bool keeping_ = false;
};

void Build::start() {
  for (auto& stage : tables_) {
    while (stage.size() < jobs_) stage.push_back(std::make_unique<Table>());
  }
  closed_ = false;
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
  Table& table = *tables_[part.kept ? 1 : 0][worker];
  try {
    table.count(part, rule_);
  } catch (const std::bad_alloc&) {
    if (table.status == BUILD_DONE) table.status = BUILD_NO_MEMORY_WORD;
  }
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
    return part;
  }
  owned_.push_back(std::make_unique<Part>());
  return owned_.back().get();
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
  const Utf8Counts votes = count_utf8(part->bytes, part->size);
  votes_.well_formed += votes.well_formed;
  votes_.ill_formed += votes.ill_formed;
  // Read as the first part would be read alone.
  if (part->index == 0) rule_.encoding = decided(votes, marks_);
  part->ascii = votes.well_formed + votes.ill_formed == 0;
  if (!part->ascii) keeping_ = true;
  part->kept = keeping_;
  if (part->kept) kept_.push_back(part);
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
  return source.failed() ? BUILD_READ_ERROR : BUILD_DONE;
}

BuildStatus Build::run(TextSource& source, Dictionary& result) {
  release_dictionary(result);
  start();
  BuildStatus status = read(source);
  stop();
  // The whole text decides; the kept parts, read otherwise, are read again.
  const LetterEncoding encoding = decided(votes_, marks_);
  if (status == BUILD_DONE && encoding != rule_.encoding && !kept_.empty()) {
    rule_.encoding = encoding;
    for (auto& table : tables_[1]) table = std::make_unique<Table>();
    start();
    for (Part* part : kept_) hand_out(part);
    stop();
  }
  rule_.encoding = encoding;
  for (const auto& stage : tables_) {
    for (const auto& table : stage) {
      if (status == BUILD_DONE) status = table->status;
    }
  }
  if (status == BUILD_DONE) status = lay_together(result);
  if (status != BUILD_DONE) release_dictionary(result);
  return status;
}

// The tables' entries part by part, so that each word comes where it first
// came in the whole text, its counts of every table added there.
BuildStatus Build::lay_together(Dictionary& result) {
  struct Piece {
    Table* table;
    Table::Segment segment;
  };
  std::vector<Piece> pieces;
  Table* only = nullptr;
  std::size_t tables = 0;
  for (const auto& stage : tables_) {
    for (const auto& table : stage) {
      if (table->segments.empty()) continue;
      only = table.get();
      ++tables;
      for (const Table::Segment& segment : table->segments) pieces.push_back({table.get(), segment});
    }
  }
  const bool utf8 = rule_.encoding == LETTERS_UTF8;
  if (tables == 1) {
    only->counter->finish(utf8);
    result = std::move(only->entries);
    return BUILD_DONE;
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.segment.part < b.segment.part; });
  EntryTable merged(result, nullptr);
  BuildStatus status = merged.start(random_seed());
  if (status == BUILD_DONE) status = merged.start_counts();
  for (std::size_t p = 0; status == BUILD_DONE && p < pieces.size(); ++p) {
    const Dictionary& entries = pieces[p].table->entries;
    for (std::size_t e = pieces[p].segment.begin; status == BUILD_DONE && e < pieces[p].segment.end; ++e) {
      const auto* word = reinterpret_cast<const unsigned char*>(entries.words[e]);
      const std::size_t length = std::strlen(entries.words[e]);
      status = merged.count(word, length, hash_word(word, length, merged.index.key), entries.counts[e]);
    }
  }
  merged.index.release();
  result.utf8 = utf8;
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
