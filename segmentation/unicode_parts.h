// A text cut into parts for the threads of --unicode, at places where the
// Unicode rules give each part the words and sentences it has within the
// whole text, so that the parts' results add up to those of one thread.
//
// The word rules break after every line feed (WB3a) and before it (WB3b),
// and read a text from one break to the next: a line feed ends every word
// and every rule's reach, so the words after it are those of a text that
// starts there. The text in memory is UTF-8 or Windows-1251 (a UTF-16 file
// was decoded to UTF-8 as it was read), so a cut right after a line feed is
// outside a CR LF pair and inside no character: no byte of a UTF-8 sequence,
// a byte-order mark's among them, is 0x0A. The sentences are counted in the
// pieces of one thread's reading (each a text of its own already), and
// their parts are runs of those pieces.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "segmentation/unicode_words.h"

/// A part of a text: its bytes [from, end).
struct TextPart {
  std::size_t from;
  std::size_t end;
};

enum PartCuts {
  CUT_AT_PIECE_ENDS = 0,    // only where one thread's reading ends a piece
  CUT_AFTER_LINE_ENDS = 1,  // there and after any line feed
};

/// The parts of a text of `size` bytes whose one-thread reading has the
/// piece ends `pieces`: one part for one job or a short text, else parts of
/// at least unicode_part_size bytes, about `parts_per_job` a job (more share
/// the work out better among busy processors, fewer keep fewer words twice
/// in the parts' dictionaries), each ending at a piece's end or, with
/// CUT_AFTER_LINE_ENDS, after a line feed. One empty part for an empty text.
std::vector<TextPart> parts_of(const unsigned char* text, std::size_t size, const std::vector<std::size_t>& pieces,
                               unsigned jobs, PartCuts cuts, unsigned parts_per_job);

/// Calls visit(from, end) for each stretch of the part that lies within one
/// piece of `pieces`, in order; stops at the first status other than
/// UNICODE_DONE and returns it.
template <typename Visit>
UnicodeStatus for_each_piece_of(const TextPart& part, const std::vector<std::size_t>& pieces, Visit visit) {
  std::size_t from = part.from;
  auto next_end = std::upper_bound(pieces.begin(), pieces.end(), from);
  while (from < part.end) {
    const std::size_t end = next_end == pieces.end() ? part.end : std::min(*next_end, part.end);
    const UnicodeStatus status = visit(from, end);
    if (status != UNICODE_DONE) return status;
    from = end;
    ++next_end;
  }
  return UNICODE_DONE;
}

/// Runs task(k, worker) for every k below `count` on up to `jobs` threads,
/// the calling thread among them, each thread with a Worker of its own and
/// taking the next k not yet taken. Returns UNICODE_DONE, or the status of
/// the first k (in order) whose task returned another. A thread that cannot
/// be started leaves its share to the others; no thread outlives the call.
template <typename Worker, typename Task>
UnicodeStatus run_parts(std::size_t count, unsigned jobs, Task task) {
  std::vector<UnicodeStatus> statuses(count, UNICODE_DONE);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    Worker worker;
    for (std::size_t k = next++; k < count && !failed.load(std::memory_order_relaxed); k = next++) {
      statuses[k] = task(k, worker);
      if (statuses[k] != UNICODE_DONE) failed = true;
    }
  };
  const std::size_t threads = std::min<std::size_t>(count, jobs == 0 ? 1 : jobs);
  std::vector<std::thread> started;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& thread : started) thread.join();
  for (UnicodeStatus status : statuses) {
    if (status != UNICODE_DONE) return status;
  }
  return UNICODE_DONE;
}
