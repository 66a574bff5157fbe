// An in-memory host for tests: a scripted console and files held in strings.
#pragma once

#include <algorithm>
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

  long fail_after = -1;
  bool fail_at_end = false;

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

/// Collects what is written; `full` makes every write fail, as on a full disk.
class StringOutput : public OutputStream {
 public:
  bool write(const char* data, std::size_t size) override {
    if (full) return false;
    text.append(data, size);
    return true;
  }
  bool close() override {
    closed = true;
    return !fail_close;
  }

  std::string text;
  bool full = false;
  bool fail_close = false;
  bool closed = false;
};

class FakeHost : public Host {
 public:
  explicit FakeHost(std::vector<std::string> console_chunks, bool terminal = false)
      : input_(std::move(console_chunks)), terminal_(terminal) {}

  InputStream& console_input() override { return input_; }
  bool console_is_terminal() override { return terminal_; }
  OutputStream& console_output() override { return output_; }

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
    if (unwritable.count(typed_name) != 0) return nullptr;
    auto& slot = created[typed_name];
    slot = std::make_shared<StringOutput>();
    slot->full = full_disk;
    slot->fail_close = failing_close;
    return std::make_unique<Forward>(slot);
  }

  /// What the program has shown on the console so far.
  const std::string& shown() const { return output_.text; }
  /// The content of a file the program created, or "<none>".
  std::string written(const std::string& name) const {
    auto found = created.find(name);
    return found == created.end() ? "<none>" : found->second->text;
  }

  std::map<std::string, std::string> files;              // input files by typed name
  std::map<std::string, long> fail_reading_after;        // input files whose reads fail
  std::map<std::string, std::shared_ptr<StringOutput>> created;
  std::map<std::string, bool> unwritable;                // names that cannot be created
  bool full_disk = false;                                // writes to created files fail
  bool failing_close = false;                            // closing created files fails
  StringOutput& console_out() { return output_; }

 private:
  class Forward : public OutputStream {
   public:
    explicit Forward(std::shared_ptr<StringOutput> target) : target_(std::move(target)) {}
    bool write(const char* data, std::size_t size) override { return target_->write(data, size); }
    bool close() override { return target_->close(); }

   private:
    std::shared_ptr<StringOutput> target_;
  };

  ScriptedInput input_;
  bool terminal_;
  StringOutput output_;
};

/// Runs whole sessions on a fake host; returns what the console showed.
inline std::string run_session_on(FakeHost& host, AllocationBudget* budget = nullptr) {
  Console console(host.console_input(), host.console_is_terminal(), host.console_output());
  Session session(host, console);
  session.allocation_budget = budget;
  run_session(session);
  return host.shown();
}
