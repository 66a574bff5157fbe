#include "io/saved_file.h"

#include <new>
#include <string>
#include <utility>

namespace {

// A temporary file beside the target, which takes the target's place when
// it is closed after every write succeeded, and is removed otherwise.
class SavedFile : public OutputStream {
 public:
  SavedFile(Host& host, SaveTarget target) : host_(host), target_(std::move(target)) {}
  ~SavedFile() override { throw_away(); }
  SavedFile(const SavedFile&) = delete;
  SavedFile& operator=(const SavedFile&) = delete;

  /// Creates the temporary file; false if none can be made.
  bool start() {
    temporary_ = host_.create_temporary(target_, temporary_path_);
    return temporary_ != nullptr;
  }

  bool write(const char* data, std::size_t size) override {
    if (failed_ || temporary_ == nullptr || !temporary_->write(data, size)) failed_ = true;
    return !failed_;
  }

  bool close() override {
    if (temporary_ == nullptr) return !failed_;
    bool complete = !failed_ && temporary_->sync();
    complete = temporary_->close() && complete;
    if (!complete || !host_.replace_file(temporary_path_, target_.path)) {
      failed_ = true;
      throw_away();
      return false;
    }
    temporary_ = nullptr;
    return true;
  }

 private:
  void throw_away() {
    if (temporary_ == nullptr) return;
    temporary_->close();
    temporary_ = nullptr;
    host_.remove_temporary(temporary_path_);
  }

  Host& host_;
  SaveTarget target_;
  std::unique_ptr<OutputStream> temporary_;  // null until made, and once replaced or thrown away
  std::string temporary_path_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<OutputStream> create_saved_file(Host& host, const char* typed_name) {
  try {
    SaveTarget target = host.find_save_target(typed_name);
    switch (target.kind) {
      case TARGET_UNWRITABLE:
        return nullptr;
      case TARGET_IN_PLACE:
        return host.create_file(typed_name);
      case TARGET_NEW:
      case TARGET_FILE:
        break;
    }
    auto saved = std::make_unique<SavedFile>(host, std::move(target));
    if (saved->start()) return saved;
    // No new file can be made in the target's directory, though the target
    // itself may still be writable: it is written in place, the only way left.
    return host.create_file(typed_name);
  } catch (const std::bad_alloc&) {
    // Short of memory for a path, the file cannot be created.
    return nullptr;
  }
}
