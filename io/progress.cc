/*
 * Keeps a one-line display of how much input has been read. A stream wrapped by counted reports
 * the bytes of its reads to add, which sums them and, at a limited rate, has draw rewrite the line
 * in place; finish wipes it and stops further drawing. Wrappers hold a reference to their
 * Progress, so it must outlive them.
 */
#include "io/progress.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace {

constexpr auto FIRST_DRAWN_AFTER = std::chrono::seconds(1);
constexpr auto REDRAWN_AFTER = std::chrono::milliseconds(250);

// Passes calls on to inner_ and counts the bytes they return. owned_ only keeps the inner stream
// alive, and is null when the caller keeps ownership.
class CountedStream : public InputStream {
 public:
  CountedStream(std::unique_ptr<InputStream> owned, InputStream& inner, Progress& progress)
      : owned_(std::move(owned)), inner_(inner), progress_(progress) {}
  long read(unsigned char* buffer, std::size_t capacity) override {
    const long n = inner_.read(buffer, capacity);
    if (n > 0) progress_.add(static_cast<std::uint64_t>(n));
    return n;
  }
  std::int64_t file_size() override { return inner_.file_size(); }
  // Read from several threads at once, and a few bytes twice: told as how
  // far into the file the reads have reached.
  long read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override {
    const long n = inner_.read_at(offset, buffer, capacity);
    if (n > 0) {
      // The read itself runs outside this lock, which covers reached_ and the add call. After a
      // read ending at 100, one from 60 to 120 adds 20 and one ending at 80 adds nothing.
      std::lock_guard<std::mutex> guard(lock_);
      const std::uint64_t end = offset + static_cast<std::uint64_t>(n);
      if (end > reached_) {
        progress_.add(end - reached_);
        reached_ = end;
      }
    }
    return n;
  }

 private:
  std::unique_ptr<InputStream> owned_;
  InputStream& inner_;
  Progress& progress_;
  std::mutex lock_;
  std::uint64_t reached_ = 0;
};

}  // namespace

std::string size_for_people(std::uint64_t bytes) {
  static constexpr const char* UNITS[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1000) return std::to_string(bytes) + " B";
  // In tenths of the unit, rounded.
  std::uint64_t tenths = bytes / 100;
  std::size_t unit = 0;
  // 12,345,678 bytes start as 123456 tenths of a kB, become 123 tenths of a MB, and print as 12.3
  // MB.
  while (tenths >= 10'000 && unit + 1 < std::size(UNITS)) {
    tenths = (tenths + 500) / 1000;
    ++unit;
  }
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + UNITS[unit];
}

Progress::Progress(OutputStream& out, bool shown, std::uint64_t total_bytes, std::size_t total_files,
                   std::string files_label)
    : out_(out), shown_(shown), total_bytes_(total_bytes), total_files_(total_files),
      files_label_(std::move(files_label)) {}

void Progress::add(std::uint64_t bytes) {
  bytes_ += bytes;
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  // The first test also means that draw divides by at least one second.
  if (now - started_ < FIRST_DRAWN_AFTER || now - drawn_at_ < REDRAWN_AFTER) return;
  draw(now);
}

void Progress::draw(Clock::time_point now) {
  drawn_at_ = now;
  std::string line = "textan: " + size_for_people(bytes_);
  // A total of 0, or one the count has passed, is left out, so the percentage never exceeds 100.
  if (total_bytes_ >= bytes_ && total_bytes_ > 0) {
    const auto percent = static_cast<int>(100.0 * static_cast<double>(bytes_) / static_cast<double>(total_bytes_));
    line += " / " + size_for_people(total_bytes_) + " (" + std::to_string(percent) + "%)";
  }
  if (total_files_ > 1) {
    line += ", " + std::to_string(files_) + "/" + std::to_string(total_files_) + " " + files_label_;
  }
  const double seconds = std::chrono::duration<double>(now - started_).count();
  line += ", " + size_for_people(static_cast<std::uint64_t>(static_cast<double>(bytes_) / seconds)) + "/s";
  // The new line covers the old one whole.
  std::string drawn = "\r" + line;
  if (line.size() < drawn_width_) drawn.append(drawn_width_ - line.size(), ' ');
  // Holds the widest line since the last erase, so that erase can blank all of it.
  drawn_width_ = std::max(drawn_width_, line.size());
  out_.write(drawn.data(), drawn.size());
}

void Progress::erase() {
  // With nothing drawn nothing is written, so a repeated call has no effect.
  if (drawn_width_ == 0) return;
  std::string blank = "\r";
  blank.append(drawn_width_, ' ');
  blank += "\r";
  out_.write(blank.data(), blank.size());
  drawn_width_ = 0;
}

void Progress::finish() {
  erase();
  shown_ = false;
}

std::unique_ptr<InputStream> Progress::counted(std::unique_ptr<InputStream> inner) {
  InputStream& stream = *inner;
  return std::make_unique<CountedStream>(std::move(inner), stream, *this);
}

// The caller keeps ownership, so its stream must outlive the wrapper.
std::unique_ptr<InputStream> Progress::counted(InputStream& inner) {
  return std::make_unique<CountedStream>(nullptr, inner, *this);
}
