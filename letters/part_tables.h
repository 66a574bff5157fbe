// The tables in which the threads of the reader's rule count the parts of a
// text, and how they are laid together into one dictionary.
#pragma once

#include <cstddef>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "dictionary/dictionary.h"
#include "letters/ascii_words.h"
#include "letters/reader_words.h"

class WordCounter;

/// The entries one thread counted from the parts it took, in the order of
/// their first occurrence among those parts, and which of them each part
/// brought first.
struct PartTable {
  struct Segment {
    std::size_t part;   // its place among the text's parts
    std::size_t begin;  // its new entries
    std::size_t end;
  };

  PartTable();
  PartTable(const PartTable&) = delete;
  PartTable& operator=(const PartTable&) = delete;
  ~PartTable();

  /// Counts the words of the part of `size` bytes at `bytes`, the
  /// `part`-th of the text, all of ASCII where `ascii`; on failure `status`
  /// says which step found no memory and later parts are not counted.
  void count(const unsigned char* bytes, std::size_t size, std::size_t part, bool ascii, LetterRule rule);

  Dictionary entries;
  std::unique_ptr<WordCounter> counter;
  std::vector<Segment> segments;
  BuildStatus status = BUILD_DONE;
  AsciiScratch scratch;
};

// Runs task(k) for every k below `count`, each on a thread of its own but
// the first, which the calling thread runs; the tasks of a thread that
// cannot be started are run by the calling thread too. No task throws.
template <typename Task>
void run_all(std::size_t count, const Task& task) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  std::size_t started = 1;
  for (; started < count; ++started) {
    try {
      threads.emplace_back(task, started);
    } catch (const std::system_error&) {
      break;
    }
  }
  for (std::size_t k = started; k < count; ++k) task(k);
  task(0);
  for (std::thread& thread : threads) thread.join();
}

/// Lays the tables' entries together into `result` (its earlier entries
/// released first) part by part, so that each word comes where it first came
/// in the whole text, with its counts of every table added: on `threads`
/// threads, each of which gathers the words of one share of the hashes.
/// The words are `utf8` or single bytes. BUILD_DONE, or the step that found
/// no memory, and then `result` holds no storage. The tables may be emptied.
BuildStatus lay_tables_together(const std::vector<PartTable*>& tables, bool utf8, unsigned threads,
                                Dictionary& result);
