// How far a long read has got: one line on standard error, drawn once the
// work has gone on for about a second, redrawn a few times a second, and
// erased when the work is over, so that nothing of it stays among the
// results.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/host.h"

class Progress {
 public:
  /// Shows nothing unless `shown`. `total_bytes` and `total_files` are 0
  /// where they are not known; `files_label` names the files in the
  /// user's language.
  Progress(OutputStream& out, bool shown, std::uint64_t total_bytes, std::size_t total_files,
           std::string files_label);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { finish(); }

  /// One more file is being read.
  void next_file() { ++files_; }
  /// `bytes` more were read.
  void add(std::uint64_t bytes);
  /// Erases the line, if it was drawn, and draws it no more.
  void finish();
  /// Erases the line, if it was drawn, before results are written where it
  /// may stand; the next bytes read draw it again.
  void erase();
  /// A stream that reads `inner` and tells this progress of what it read.
  std::unique_ptr<InputStream> counted(std::unique_ptr<InputStream> inner);
  std::unique_ptr<InputStream> counted(InputStream& inner);

 private:
  using Clock = std::chrono::steady_clock;
  void draw(Clock::time_point now);

  OutputStream& out_;
  bool shown_;
  std::uint64_t total_bytes_;
  std::size_t total_files_;
  std::string files_label_;
  std::uint64_t bytes_ = 0;
  std::size_t files_ = 0;
  Clock::time_point started_ = Clock::now();
  Clock::time_point drawn_at_{};
  std::size_t drawn_width_ = 0;  // of the line on the terminal, 0 when none is
};

/// Bytes in a few digits and a unit, as "932.0 MB".
std::string size_for_people(std::uint64_t bytes);
