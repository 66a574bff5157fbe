// An in-memory host for tests: a scripted console and files held in strings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/main_loop.h"
#include "console/program_state.h"
#include "host/host.h"

/// Bytes handed out in chunks, as a terminal or a pipe hands them out. An empty
/// chunk is an end of input that a terminal reports once (Ctrl+D); after the
/// last chunk every read reports the end, or fails with `fail_at_end`. Reads
/// fail after `fail_after` bytes.
class ScriptedInput : public InputStream {
 public:
  explicit ScriptedInput(std::vector<std::string> chunks, std::size_t max_read = 1 << 20)
      : chunks_(std::move(chunks)), max_read_(max_read) {}

  long read(unsigned char* buffer, std::size_t capacity) override {
    if (next_ >= chunks_.size()) return fail_at_end ? -1 : 0;
    const std::string& chunk = chunks_[next_];
    if (fail_after >= 0 && delivered_ >= static_cast<std::size_t>(fail_after)) return -1;
    std::size_t n = std::min({capacity, max_read_, chunk.size() - pos_});
    if (fail_after >= 0) n = std::min(n, static_cast<std::size_t>(fail_after) - delivered_);
    std::memcpy(buffer, chunk.data() + pos_, n);
    pos_ += n;
    delivered_ += n;
    if (pos_ == chunk.size()) {
      ++next_;
      pos_ = 0;
    }
    return static_cast<long>(n);
  }

  /// As a regular file: its size and reads at any place, of at most
  /// `max_read` bytes, failing past `fail_after`, from any thread.
  std::int64_t file_size() override {
    if (!regular_file) return -1;
    std::int64_t size = 0;
    for (const std::string& chunk : chunks_) size += static_cast<std::int64_t>(chunk.size());
    return size;
  }
  long read_at(std::uint64_t offset, unsigned char* buffer, std::size_t capacity) override {
    if (!regular_file) return -1;
    std::size_t n = std::min(capacity, max_read_);
    if (fail_after >= 0 && offset + n > static_cast<std::uint64_t>(fail_after)) return -1;
    std::size_t copied = 0;
    std::uint64_t start = 0;
    for (const std::string& chunk : chunks_) {
      const std::uint64_t end = start + chunk.size();
      if (offset + copied < end && copied < n) {
        const auto from = static_cast<std::size_t>(offset + copied - start);
        const std::size_t take = std::min(n - copied, chunk.size() - from);
        std::memcpy(buffer + copied, chunk.data() + from, take);
        copied += take;
      }
      start = end;
    }
    return static_cast<long>(copied);
  }

  long fail_after = -1;
  bool fail_at_end = false;
  bool regular_file = false;

 private:
  std::vector<std::string> chunks_;
  std::size_t max_read_;
  std::size_t next_ = 0;
  std::size_t pos_ = 0;
  std::size_t delivered_ = 0;
};

/// A keyboard at a terminal that types each of `texts` followed by the
/// end-of-input key, and then fails: a session waiting for more ends instead
/// of waiting for ever.
inline ScriptedInput typed_then_failing(const std::vector<std::string>& texts) {
  std::vector<std::string> chunks;
  for (const std::string& text : texts) {
    chunks.push_back(text);
    chunks.emplace_back();
  }
  ScriptedInput input(std::move(chunks));
  input.fail_at_end = true;
  return input;
}

/// Collects what is written; `full` makes every write fail, as on a full disk,
/// and `fail_write_at` the write of that number (0 the first) and every one
/// after it.
class StringOutput : public OutputStream {
 public:
  bool write(const char* data, std::size_t size) override {
    if (full || (fail_write_at >= 0 && writes >= fail_write_at)) return false;
    ++writes;
    text.append(data, size);
    return true;
  }
  bool sync() override {
    synced = true;
    return !fail_sync;
  }
  bool close() override {
    closed = true;
    return !fail_close;
  }

  std::string text;
  bool full = false;
  long fail_write_at = -1;
  bool fail_sync = false;
  bool fail_close = false;
  long writes = 0;
  bool synced = false;
  bool closed = false;
};

class FakeHost : public Host {
 public:
  explicit FakeHost(std::vector<std::string> console_chunks, bool terminal = false)
      : input_(std::move(console_chunks)), terminal_(terminal) {}

  InputStream& console_input() override { return input_; }
  bool console_is_terminal() override { return terminal_; }
  OutputStream& console_output() override { return output_; }
  OutputStream& error_output() override { return errors_; }

  std::unique_ptr<InputStream> open_file(const char* typed_name) override {
    auto found = files.find(typed_name);
    if (found == files.end()) return nullptr;
    auto file = std::make_unique<ScriptedInput>(std::vector<std::string>{found->second});
    if (auto failing = fail_reading_after.find(typed_name); failing != fail_reading_after.end()) {
      file->fail_after = failing->second;
    }
    return file;
  }

  std::unique_ptr<OutputStream> create_file(const char* typed_name) override {
    if (unwritable.count(typed_name) != 0 || read_only.count(typed_name) != 0) return nullptr;
    return new_output(typed_name);
  }

  // The names are paths as they stand; a temporary file is the target's name
  // with ".tmp" after it.
  SaveTarget find_save_target(const char* typed_name) override {
    SaveTarget target;
    target.path = typed_name;
    if (devices.count(typed_name) != 0) {
      target.kind = TARGET_IN_PLACE;
    } else if (read_only.count(typed_name) != 0) {
      target.kind = TARGET_UNWRITABLE;
    } else {
      target.kind = created.count(typed_name) != 0 || files.count(typed_name) != 0 ? TARGET_FILE : TARGET_NEW;
    }
    return target;
  }
  std::unique_ptr<OutputStream> create_temporary(const SaveTarget& target, std::string& temporary_name) override {
    if (no_temporaries || unwritable.count(target.path) != 0) return nullptr;
    temporary_name = target.path + ".tmp";
    return new_output(temporary_name);
  }
  ReplaceResult replace_file(const SaveTarget& target, const std::string& temporary_name) override {
    if (failing_replace || refusing_replace.count(target.path) != 0) return REPLACE_REFUSED;
    created[target.path] = created.at(temporary_name);
    created.erase(temporary_name);
    return REPLACE_DONE;
  }
  void remove_temporary(const SaveTarget& /*target*/, const std::string& temporary_name) override {
    created.erase(temporary_name);
  }
  // Files are kept by the names the menu typed.
  bool reads_dos_names() override { return true; }

  bool same_file(const char* typed_name, const char* other_typed_name) override {
    auto file_of = [this](const std::string& name) {
      auto alias = same_as.find(name);
      return alias == same_as.end() ? name : alias->second;
    };
    std::string file = file_of(typed_name);
    return file == file_of(other_typed_name) && (files.count(file) != 0 || created.count(file) != 0);
  }

  /// What the program has shown on the console so far.
  const std::string& shown() const { return output_.text; }
  /// The content of a file the program created, or "<none>".
  std::string written(const std::string& name) const {
    auto found = created.find(name);
    return found == created.end() ? "<none>" : found->second->text;
  }
  /// Puts a file that the program may replace, as if it had written it before.
  void put_output(const std::string& name, const std::string& text) {
    created[name] = std::make_shared<StringOutput>();
    created[name]->text = text;
  }
  /// The names of the files created, in order.
  std::vector<std::string> created_names() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : created) names.push_back(name);
    return names;
  }

  std::map<std::string, std::string> files;              // input files by typed name
  std::map<std::string, long> fail_reading_after;        // input files whose reads fail
  std::map<std::string, std::shared_ptr<StringOutput>> created;
  std::map<std::string, bool> unwritable;                // names in a directory that takes no new file
  std::map<std::string, bool> read_only;                 // existing files that may not be written
  std::map<std::string, bool> devices;                   // names written in place, such as NUL
  std::map<std::string, std::string> same_as;            // another spelling of a name, and that name
  bool full_disk = false;                                // writes to created files fail
  long failing_write_at = -1;                            // this write to a created file, and later ones, fail
  bool failing_sync = false;                             // syncing created files fails
  bool failing_close = false;                            // closing created files fails
  bool no_temporaries = false;                           // no temporary file can be made
  bool failing_replace = false;                          // a temporary file cannot take its target's place
  std::map<std::string, bool> refusing_replace;          // targets that no temporary file can take the place of
  StringOutput& console_out() { return output_; }
  StringOutput& error_out() { return errors_; }

 private:
  class Forward : public OutputStream {
   public:
    explicit Forward(std::shared_ptr<StringOutput> target) : target_(std::move(target)) {}
    bool write(const char* data, std::size_t size) override { return target_->write(data, size); }
    bool sync() override { return target_->sync(); }
    bool close() override { return target_->close(); }

   private:
    std::shared_ptr<StringOutput> target_;
  };

  std::unique_ptr<OutputStream> new_output(const std::string& name) {
    auto& slot = created[name];
    slot = std::make_shared<StringOutput>();
    slot->full = full_disk;
    slot->fail_write_at = failing_write_at;
    slot->fail_sync = failing_sync;
    slot->fail_close = failing_close;
    return std::make_unique<Forward>(slot);
  }

  ScriptedInput input_;
  bool terminal_;
  StringOutput output_;
  StringOutput errors_;
};

/// Runs whole sessions on a fake host; returns what the console showed.
/// `jobs`: the dictionary build's threads (0: the program's default).
inline std::string run_session_on(FakeHost& host, AllocationBudget* budget = nullptr, unsigned jobs = 0) {
  Console console(host.console_input(), host.console_is_terminal(), host.console_output());
  Session session(host, console);
  session.allocation_budget = budget;
  session.jobs = jobs;
  run_session(session);
  return host.shown();
}
