// How a regular file is cut between words for the threads, and command 5
// on two threads: a regular file cut in two between words, each
// half read and built by a thread of its own as one thread builds a text,
// its words as they came; then, as the shards of more threads are, the
// halves' words settled on the two threads, a half each, and merged there,
// half the hashes each, the first half's entry keeping the counts. Every
// word is looked up once, as on one thread, and the halves' entries once
// more: on two processors this is what the parts and shards of more
// threads cannot be, faster than one thread.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dictionary/builder.h"
#include "dictionary/dictionary.h"
#include "dictionary/parallel_build.h"
#include "io/text_reader.h"
#include "text_stats/char_classes.h"

namespace {

// What a thread reads at a time.
constexpr std::size_t BLOCK = std::size_t{1} << 18;
// The least file built in halves, in parts.
constexpr std::uint64_t HALVES_IN_PARTS = 64;

struct Half {
  explicit Half(AllocationBudget* budget) : builder(entries, budget) {}
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  Dictionary entries;
  Builder builder;
  bool ends_text = false;  // a byte 0x1A ended the text in it
  BuildStatus status = BUILD_DONE;
};

// Builds one half of `file` by the rules of a file's text: each CR LF as
// LF, and a byte 0x1A ends the text.
void build_half(InputStream& file, Half& half, std::uint64_t seed) {
  struct Free {
    void operator()(unsigned char* block) const { std::free(block); }
  };
  // A CR held from the block before goes at its start.
  std::unique_ptr<unsigned char, Free> buffer(static_cast<unsigned char*>(std::malloc(BLOCK + 1)));
  if (buffer == nullptr) {
    half.status = BUILD_NO_MEMORY_BUFFER;
    return;
  }
  Builder& builder = half.builder;
  if (!builder.start(seed)) {
    half.status = builder.status();
    return;
  }
  bool cr_held = false;
  for (std::uint64_t at = half.from; at < half.to && !half.ends_text;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(BLOCK, half.to - at));
    const long n = file.read_at(at, buffer.get() + 1, want);
    if (n < 0) {
      half.status = BUILD_READ_ERROR;
      return;
    }
    if (n == 0) break;  // the file got shorter
    at += static_cast<std::uint64_t>(n);
    auto got = static_cast<std::size_t>(n);
    if (const void* stop = std::memchr(buffer.get() + 1, 0x1A, got)) {
      got = static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - (buffer.get() + 1));
      half.ends_text = true;
    }
    unsigned char* text = buffer.get() + 1;
    if (cr_held) {
      *--text = '\r';
      ++got;
      cr_held = false;
    }
    got = fold_line_ends(text, got, !half.ends_text && at < half.to, &cr_held);
    if (!builder.add_text(text, got)) {
      half.status = builder.status();
      return;
    }
  }
  if (!builder.end_text()) half.status = builder.status();
}

// The two halves as two shards, each entry's place in the whole text its
// place in its half after the first half's entries: an entry of the second
// half comes after every one of the first. Their words settled on the two
// threads, a half each, and merged there, half the hashes each, as the
// shards of more threads are; the halves' indexes given back first.
BuildStatus settle_halves(Half (&halves)[2], std::uint64_t marks, Dictionary& result, AllocationBudget* budget) {
  Utf8Counts votes = halves[0].builder.votes();
  votes.well_formed += halves[1].builder.votes().well_formed;
  votes.ill_formed += halves[1].builder.votes().ill_formed;
  std::unique_ptr<Shard> shards[2] = {std::make_unique<Shard>(budget), std::make_unique<Shard>(budget)};
  std::uint64_t place = 0;
  for (std::size_t k = 0; k < 2; ++k) {
    halves[k].builder.release_index();
    Shard& shard = *shards[k];
    shard.entries = std::move(halves[k].entries);
    const std::size_t room = std::max<std::size_t>(1, shard.entries.size);
    shard.first_at = static_cast<std::uint64_t*>(allocate(budget, room * sizeof(std::uint64_t)));
    if (shard.first_at == nullptr) return BUILD_NO_MEMORY_WORDS_GROWTH;
    shard.first_at_capacity = room;
    for (std::size_t e = 0; e < shard.entries.size; ++e) shard.first_at[e] = place++;
  }
  const bool utf8 = decides_utf8(votes, marks);
  const BuildStatus laid = lay_out_shards(shards, 2, true, utf8, result, budget);
  if (laid != BUILD_DONE) {
    release_dictionary(result);
    return laid;
  }
  result.utf8 = utf8;
  return BUILD_DONE;
}

}  // namespace

FileHead file_head(InputStream& file) {
  unsigned char head[3];
  std::size_t held = 0;
  while (held < sizeof head) {
    const long n = file.read_at(held, head + held, sizeof head - held);
    if (n < 0) return HEAD_READ_ERROR;
    if (n == 0) break;
    held += static_cast<std::size_t>(n);
  }
  if (held >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) return HEAD_UTF16;
  return held == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? HEAD_UTF8_MARK : HEAD_BYTES;
}

bool find_cut(InputStream& file, std::uint64_t from, std::uint64_t size, std::uint64_t* end) {
  unsigned char window[4096];
  while (from < size) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof window, size - from));
    const long n = file.read_at(from, window, want);
    if (n < 0) return false;
    if (n == 0) break;  // the file got shorter
    for (long i = 0; i < n; ++i) {
      if (WORD_SEPARATORS[window[i]]) {
        *end = from + static_cast<std::uint64_t>(i) + 1;
        return true;
      }
    }
    from += static_cast<std::uint64_t>(n);
  }
  *end = size;
  return true;
}

BuildStatus build_in_halves(InputStream& file, Dictionary& result, AllocationBudget* budget, bool* taken) {
  *taken = false;
  const auto size = static_cast<std::uint64_t>(file.file_size());
  // Below 64 parts, 8 MiB, the halves' merge costs about what the second
  // thread saves, and a busy processor beside it makes them slower.
  if (size < HALVES_IN_PARTS * std::max<std::size_t>(dictionary_part_size, 1)) return BUILD_DONE;
  const FileHead head = file_head(file);
  if (head == HEAD_UTF16) return BUILD_DONE;  // decoded as it is read in turn
  *taken = true;
  release_dictionary(result);
  if (head == HEAD_READ_ERROR) return BUILD_READ_ERROR;
  Half halves[2] = {Half(budget), Half(budget)};
  std::uint64_t marks = 0;
  if (head == HEAD_UTF8_MARK) {
    halves[0].from = 3;
    marks = 1;
  }
  std::uint64_t cut = size;
  if (!find_cut(file, halves[0].from + (size - halves[0].from) / 2, size, &cut)) return BUILD_READ_ERROR;
  halves[0].to = cut;
  halves[1].from = cut;
  halves[1].to = size;
  const std::uint64_t seed = random_seed();
  run_on_threads(2, [&](std::size_t k) { build_half(file, halves[k], seed); });
  // A byte 0x1A in the first half ended the text before the second.
  const std::size_t used = halves[0].ends_text ? 1 : 2;
  for (std::size_t k = 0; k < used; ++k) {
    if (halves[k].status != BUILD_DONE) return halves[k].status;
  }
  Builder& first = halves[0].builder;
  if (marks != 0) first.count_mark();
  if (used == 1) {
    if (!first.finish()) return first.status();
    result = std::move(halves[0].entries);
    result.utf8 = first.is_utf8();
    return BUILD_DONE;
  }
  return settle_halves(halves, marks, result, budget);
}
