#include "concordance/file_search.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "concordance/concordance.h"
#include "concordance/finder.h"
#include "dictionary/utf8.h"
#include "host/host.h"
#include "io/text_reader.h"
#include "text_stats/char_classes.h"

namespace {

constexpr unsigned char CTRL_Z = 0x1A;

// The bytes read around a batch's share for the contexts of its first and
// last words, at first; doubled while a context reaches past them.
constexpr std::size_t FIRST_MARGIN = 4096;

// Reads [from, from + size) of the file into `to`: the number of bytes read,
// fewer where the file has got shorter, or -1 on a read error.
long long read_stretch(InputStream& file, std::uint64_t from, unsigned char* to, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const long n = file.read_at(from + got, to + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

// Where the share that reaches `from` ends: after the first separator from
// there on (a CR is none, so that no CR LF pair is ever cut), or at `end`;
// false on a read error.
bool find_cut(InputStream& file, std::uint64_t from, std::uint64_t end, std::uint64_t* cut) {
  unsigned char window[4096];
  while (from < end) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof window, end - from));
    const long long n = read_stretch(file, from, window, want);
    if (n < 0) return false;
    for (long long i = 0; i < n; ++i) {
      if (WORD_SEPARATORS[window[i]]) {
        *cut = from + static_cast<std::uint64_t>(i) + 1;
        return true;
      }
    }
    if (static_cast<std::size_t>(n) < want) break;  // the file got shorter
    from += static_cast<std::uint64_t>(n);
  }
  *cut = end;
  return true;
}

// A batch's share of the text, [cut, next) of the file, and what was found
// in it: the occurrences' lines counted from the share's start and their
// offsets from its first byte, which the batches before it settle.
struct FileBatch {
  std::uint64_t cut = 0;
  std::uint64_t next = 0;
  std::vector<Found> found;
  std::uint64_t line_ends = 0;
  std::size_t size = 0;  // of the share as read, each CR LF as LF
  Utf8Counts counts;
  bool ends_text = false;  // a byte 0x1A, or the file's having got shorter, ended the text in it
  bool read_error = false;
  std::exception_ptr failure;
};

// The bytes a thread reads a batch into, kept from one batch to the next;
// what they held before is never cleared. They are taken as a large table
// is, on large pages where the system has them, so that a thread's first
// batch does not fault in its pages one by one.
class Room {
 public:
  Room() = default;
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  ~Room() { free_table(bytes_, capacity_); }

  unsigned char* take(std::size_t size) {
    if (size > capacity_) {
      free_table(bytes_, capacity_);
      bytes_ = nullptr;
      capacity_ = 0;
      const std::size_t wanted = std::max(size, LARGE_ROOM);
      bytes_ = static_cast<unsigned char*>(allocate_table(wanted));
      if (bytes_ == nullptr) throw std::bad_alloc();
      capacity_ = wanted;
    }
    return bytes_;
  }

 private:
  // A large page's bytes: a batch and its margins fit in one.
  static constexpr std::size_t LARGE_ROOM = std::size_t{2} << 20;
  unsigned char* bytes_ = nullptr;
  std::size_t capacity_ = 0;
};

// Folds each CR LF of [from, from + size) of `text` to LF and moves the
// result to `to`; returns its length.
std::size_t fold_to(unsigned char* text, std::size_t to, std::size_t from, std::size_t size, bool more_may_follow) {
  bool cr_held = false;
  const std::size_t folded = fold_line_ends(text + from, size, more_may_follow, &cr_held);
  if (to != from) std::memmove(text + to, text + from, folded);
  return folded;
}

// The share of a batch read with `margin` bytes on each side, searched;
// false when the context of an occurrence may go on past what was read.
bool search_share(InputStream& file, const Finder& finder, std::uint64_t start, std::uint64_t end,
                  std::size_t margin, Room& room, FileBatch& batch) {
  const std::uint64_t lo = batch.cut - std::min<std::uint64_t>(margin, batch.cut - start);
  const std::uint64_t hi = std::min<std::uint64_t>(end, batch.next + margin);
  unsigned char* text = room.take(static_cast<std::size_t>(hi - lo));
  const long long got = read_stretch(file, lo, text, static_cast<std::size_t>(hi - lo));
  if (got < 0) {
    batch.read_error = true;
    return true;
  }
  auto read = static_cast<std::size_t>(got);
  // The end of the text: the file's, where it got shorter, or a byte 0x1A.
  bool at_end = lo + read == end || read < hi - lo;
  if (const void* stop = std::memchr(text, CTRL_Z, read)) {
    read = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - text);
    at_end = true;
  }
  const std::size_t share_start = std::min<std::size_t>(static_cast<std::size_t>(batch.cut - lo), read);
  const std::size_t share_end = std::min<std::size_t>(static_cast<std::size_t>(batch.next - lo), read);
  batch.ends_text = share_end < batch.next - lo;
  // The cuts fall after separators, where no CR LF pair is parted; a CR
  // that ends what was read before the text's end may be half of one.
  const std::size_t before = fold_to(text, 0, 0, share_start, false);
  const std::size_t share = fold_to(text, before, share_start, share_end - share_start, false);
  const std::size_t after = fold_to(text, before + share, share_end, read - share_end, !at_end);
  const std::size_t size = before + share + after;
  batch.found.assign(finder.searches(), Found{});
  batch.line_ends = finder.find_words(text, size, before, before + share, 0, batch.found);
  for (Found& piece : batch.found) {
    for (FoundInContext& one : piece.found) {
      const std::size_t left = one.offset - one.word;
      if ((left == 0 && lo > start) || (left + one.size == size && !at_end)) return false;
      one.offset -= before;
    }
  }
  batch.size = share;
  batch.counts = count_utf8(text + before, share);
  return true;
}

// The batches of a file, taken in turn by the threads; a batch past one
// that ended the text or failed is not read.
class FileBatches {
 public:
  FileBatches(InputStream& file, const Finder& finder, std::uint64_t start, std::uint64_t end,
              std::vector<FileBatch>& batches)
      : file_(file), finder_(finder), start_(start), end_(end), batches_(batches), last_(batches.size()) {}

  void work() {
    Room room;
    for (std::size_t k = taken_++; k < batches_.size() && k <= last_.load(); k = taken_++) {
      FileBatch& batch = batches_[k];
      try {
        for (std::size_t margin = FIRST_MARGIN; !search_share(file_, finder_, start_, end_, margin, room, batch);) {
          margin *= 2;
        }
      } catch (...) {
        batch.failure = std::current_exception();
      }
      if (batch.ends_text || batch.read_error || batch.failure) {
        std::size_t last = last_.load();
        while (k < last && !last_.compare_exchange_weak(last, k)) {
        }
      }
    }
  }

 private:
  InputStream& file_;
  const Finder& finder_;
  std::uint64_t start_;
  std::uint64_t end_;
  std::vector<FileBatch>& batches_;
  std::atomic<std::size_t> taken_{0};
  std::atomic<std::size_t> last_;
};

// Runs `work` on up to `jobs` threads, this one among them, and joins them.
template <typename Work>
void on_threads(unsigned jobs, Work work) {
  std::vector<std::thread> threads;
  struct Joiner {
    std::vector<std::thread>& threads;
    ~Joiner() {
      for (std::thread& thread : threads) thread.join();
    }
  } joiner{threads};
  for (unsigned k = 1; k < jobs; ++k) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads started, and this one, do the rest
    }
  }
  work();
}

}  // namespace

FileSearch find_in_file(InputStream& file, const Finder& finder, unsigned jobs, StreamedConcordance& result) {
  const auto end = static_cast<std::uint64_t>(file.file_size());
  unsigned char head[3];
  const long long held = read_stretch(file, 0, head, static_cast<std::size_t>(std::min<std::uint64_t>(3, end)));
  if (held < 0) return FILE_READ_ERROR;
  if (held >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
    return FILE_NOT_SEARCHED;
  }
  const bool mark = held == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  const std::uint64_t start = mark ? 3 : 0;
  // The shares are cut in turn, each after a separator once it holds a
  // batch's bytes, so that a word is never parted and one longer than many
  // batches is read through once.
  std::vector<FileBatch> batches;
  const std::size_t batch_size = std::max<std::size_t>(concordance_batch_size, 1);
  for (std::uint64_t at = start; at < end;) {
    FileBatch& batch = batches.emplace_back();
    batch.cut = at;
    if (!find_cut(file, std::min(end, at + batch_size) - 1, end, &batch.next)) return FILE_READ_ERROR;
    at = batch.next;
  }
  FileBatches work(file, finder, start, end, batches);
  on_threads(std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(std::min<std::size_t>(batches.size(), 1024)))),
             [&work] { work.work(); });
  std::vector<std::vector<FoundPiece>> pieces(finder.searches());
  std::uint64_t lines_before = 0;
  std::size_t offset_before = 0;
  Utf8Counts counts;
  for (FileBatch& batch : batches) {
    if (batch.failure) std::rethrow_exception(batch.failure);
    if (batch.read_error) return FILE_READ_ERROR;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      for (FoundInContext& one : batch.found[k].found) {
        one.line += lines_before;
        one.offset += offset_before;
      }
      pieces[k].push_back(std::move(batch.found[k]));
    }
    lines_before += batch.line_ends;
    offset_before += batch.size;
    counts.well_formed += batch.counts.well_formed;
    counts.ill_formed += batch.counts.ill_formed;
    if (batch.ends_text) break;
  }
  result.utf8 = decides_utf8(counts, mark ? 1 : 0) || counts.ill_formed == 0;
  result.pieces = std::move(pieces[pieces.size() == 1 || result.utf8 ? 0 : 1]);
  return FILE_SEARCHED;
}
