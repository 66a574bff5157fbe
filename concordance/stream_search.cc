#include "concordance/stream_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "concordance/concordance.h"
#include "dictionary/folding.h"
#include "dictionary/utf8.h"
#include "io/text_source.h"
#include "text_stats/char_classes.h"
#include "text_stats/class_masks.h"

namespace {

bool is_ascii(const std::string& word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The words sought in one encoding.
struct Search {
  bool utf8;
  std::vector<SoughtWord> sought;
};

// The occurrences of one encoding's words in a batch, and the bytes of
// their contexts.
using Found = FoundPiece;

// What is sought, and the bytes that may start it and follow its first:
// read, never changed, by every thread.
class Finder {
 public:
  Finder(std::vector<Search> searches, unsigned context) : searches_(std::move(searches)), context_(context) {
    std::vector<SoughtWord> all;
    for (const Search& search : searches_) all.insert(all.end(), search.sought.begin(), search.sought.end());
    may_start_ = first_bytes_of(all);
    for (const SoughtWord& one : all) shortest_ = std::min(shortest_, one.folded.size());
    // A word of one byte has any byte after it; else its second byte is
    // one that folds to a sought word's in either encoding.
    for (unsigned b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      for (const SoughtWord& one : all) {
        const auto wanted = static_cast<unsigned char>(one.folded.size() < 2 ? 0 : one.folded[1]);
        may_follow_[b] = may_follow_[b] || one.folded.size() < 2 || byte == wanted || fold_byte(byte) == wanted ||
                         // A UTF-8 capital's second byte, and a D0 folded to D1.
                         (b >= 0x90 && b <= 0xAF && (b + 0x20 == wanted || b - 0x20 == wanted)) ||
                         (b == 0xD0 && wanted == 0xD1);
      }
    }
    first_class_ = ByteClass(may_start_);
    second_class_ = ByteClass(may_follow_);
  }

  std::size_t searches() const { return searches_.size(); }
  unsigned context() const { return context_; }

  /// The words of `text` that start in [from, to), 64 bytes at a time: only
  /// those whose first two bytes may be a word sought's are looked at.
  /// `text` starts at a word's start and holds the context of every word
  /// looked at. The lines are counted from `from`, the first being 1.
  void find_words(const unsigned char* text, std::size_t size, std::size_t from, std::size_t to, std::size_t base,
                  std::vector<Found>& found) const {
    constexpr std::size_t CHUNK = std::size_t{1} << 16;
    // Each mark has a word more, for the byte after the last.
    std::uint64_t separators[CHUNK / 64 + 1];
    std::uint64_t firsts[CHUNK / 64 + 1];
    std::uint64_t seconds[CHUNK / 64 + 1];
    Place place{text, size, base, from, 1, {}};
    for (std::size_t piece = from; piece < to; piece += CHUNK) {
      const std::size_t length = std::min(CHUNK, to - piece);
      const std::size_t words = (length + 63) / 64;
      // The second bytes are read one past the piece where the text has one.
      const std::size_t second_length = std::min(length + 1, size - piece);
      mark_members(separator_class_, text + piece, length, separators);
      mark_members(first_class_, text + piece, length, firsts);
      mark_members(second_class_, text + piece, second_length, seconds);
      if (second_length <= words * 64) seconds[words] = ~std::uint64_t{0};
      bool after_separator = piece == 0 || WORD_SEPARATORS[text[piece - 1]];
      for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t separator = separators[w];
        std::uint64_t starts = ~separator & (separator << 1 | (after_separator ? 1 : 0)) & firsts[w] &
                               (seconds[w] >> 1 | seconds[w + 1] << 63);
        after_separator = (separator >> 63) != 0;
        // The bits past the end are set.
        if (w == length / 64) starts &= (std::uint64_t{1} << (length % 64)) - 1;
        for (; starts != 0; starts &= starts - 1) {
          look_at(place, piece + w * 64 + static_cast<std::size_t>(std::countr_zero(starts)), found);
        }
      }
    }
  }

 private:
  // Where a search stands in the text it looks at.
  struct Place {
    const unsigned char* text;
    std::size_t size;
    std::size_t base;      // the offset of text[0] in the whole text
    std::size_t lines_to;  // its line ends before it are counted in line
    std::uint64_t line;
    std::string folded;
  };

  void look_at(Place& place, std::size_t start, std::vector<Found>& found) const {
    const unsigned char* text = place.text;
    std::size_t end = start;
    while (end < place.size && !WORD_SEPARATORS[text[end]]) ++end;
    // Folding keeps a word's length, and a zero byte only shortens it.
    if (end - start < shortest_) return;
    // A zero byte cuts a word short, as it does in the dictionary.
    const void* zero = std::memchr(text + start, 0, end - start);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - (text + start)) : end - start;
    for (std::size_t k = 0; k < searches_.size(); ++k) {
      const Search& search = searches_[k];
      place.folded.assign(reinterpret_cast<const char*>(text + start), length);
      fold_text_word(place.folded, search.utf8);
      const auto* word = reinterpret_cast<const unsigned char*>(place.folded.data());
      if (std::none_of(search.sought.begin(), search.sought.end(),
                       [&](const SoughtWord& one) { return is_sought(one, word, place.folded.size()); })) {
        continue;
      }
      if (place.lines_to < start) {
        place.line += static_cast<std::uint64_t>(std::count(text + place.lines_to, text + start, '\n'));
        place.lines_to = start;
      }
      const std::size_t left = context_start(text, start, context_);
      const std::size_t right = context_end(text, place.size, end, context_);
      FoundInContext one;
      one.line = place.line;
      one.offset = place.base + start;
      one.at = found[k].contexts.size();
      one.size = right - left;
      one.word = start - left;
      one.word_end = end - left;
      found[k].contexts.append(reinterpret_cast<const char*>(text + left), right - left);
      found[k].found.push_back(one);
    }
  }

  std::vector<Search> searches_;
  unsigned context_;
  ByteTable may_start_{};
  ByteTable may_follow_{};
  std::size_t shortest_ = SIZE_MAX;
  ByteClass separator_class_{WORD_SEPARATORS};
  ByteClass first_class_{may_start_};
  ByteClass second_class_{may_follow_};
};

// The text is searched a batch of about this many bytes at a time.
constexpr std::size_t BATCH_SIZE = std::size_t{1} << 20;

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
    finder.find_words(text, batch.bytes.size(), batch.from, batch.to, batch.base, batch.found);
    batch.line_ends = static_cast<std::uint64_t>(std::count(text + batch.from, text + batch.to, '\n'));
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
      batch->bytes.reserve(2 * BATCH_SIZE);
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
  // Words of ASCII alone fold alike, and are found alike, in both encodings.
  const bool one_form = std::all_of(given.begin(), given.end(), is_ascii);
  std::vector<Search> searches;
  for (const bool utf8 : {true, false}) {
    if (!utf8 && one_form) break;
    Search search{utf8, {}};
    for (const std::string& word : given) search.sought.push_back(sought_word(word, {false, false, utf8}));
    searches.push_back(std::move(search));
  }
  const Finder finder(std::move(searches), context);
  Batches batches(finder, jobs);
  std::unique_ptr<Batch> batch = batches.fresh();
  source.skip_byte_order_mark();
  const unsigned char* block;
  std::size_t size;
  bool more = true;
  std::size_t enough = BATCH_SIZE;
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
    enough = BATCH_SIZE;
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
  result.pieces = std::move(found[one_form || result.utf8 ? 0 : 1]);
  return !source.failed();
}
