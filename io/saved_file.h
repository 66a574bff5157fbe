// Saving a file without ever losing the one it replaces. What is written goes
// to a new temporary file beside the target; only when all of it has reached
// the disk does that file take the target's place, in one step. Until then,
// and whenever a step fails, the target stays exactly as it was.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

/// A file being saved. It replaces the target only when close() succeeds
/// after every write did: one destroyed unclosed, or closed after a failed
/// write, is thrown away. A device or a FIFO is written where it is.
class SavedFile : public OutputStream {
 public:
  SavedFile(Host& host, SaveTarget target) : host_(host), target_(std::move(target)) {}
  ~SavedFile() override { throw_away(); }
  SavedFile(const SavedFile&) = delete;
  SavedFile& operator=(const SavedFile&) = delete;

  /// Creates the temporary file, or opens a device or FIFO; false if that fails.
  bool start(const char* typed_name);
  bool write(const char* data, std::size_t size) override;
  bool close() override;
  /// True when all was written but the file could not take the target's
  /// place, which the system did not foresee: the target is as it was, and
  /// another name may do.
  bool refused() const { return refused_; }
  /// What the file could not take over from the one it replaces
  /// (SaveWarning flags), and why, in the system's words.
  unsigned warnings() const { return warnings_; }
  const std::string& warning_reason() const { return warning_reason_; }

 private:
  void throw_away();

  Host& host_;
  SaveTarget target_;
  std::unique_ptr<OutputStream> file_;  // null until made, and once replaced or thrown away
  std::string temporary_name_;          // empty for a file written in place
  bool failed_ = false;
  bool refused_ = false;
  unsigned warnings_ = SAVE_KEPT_ALL;
  std::string warning_reason_;
};

/// Opens the file a command saves under `typed_name`; nullptr when it cannot
/// be saved there: a read-only file, one that cannot be replaced in one step,
/// a directory, a name that leads nowhere, a directory that takes no new file,
/// a link the system would not follow. The host's save_failure() then says why.
std::unique_ptr<SavedFile> create_saved_file(Host& host, const char* typed_name);
