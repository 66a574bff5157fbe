#include "io/saved_file.h"

#include <new>
#include <string>
#include <utility>

bool SavedFile::start(const char* typed_name) {
  if (target_.kind == TARGET_IN_PLACE) {
    file_ = host_.open_in_place(target_, typed_name);
    return file_ != nullptr;
  }
  file_ = host_.create_temporary(target_, temporary_name_);
  if (file_ == nullptr) return false;
  warnings_ = host_.save_warnings();
  if (warnings_ != SAVE_KEPT_ALL) warning_reason_ = host_.save_warning_reason();
  return true;
}

bool SavedFile::write(const char* data, std::size_t size) {
  if (failed_ || file_ == nullptr || !file_->write(data, size)) failed_ = true;
  return !failed_;
}

bool SavedFile::close() {
  if (file_ == nullptr) return !failed_;
  if (target_.kind == TARGET_IN_PLACE) {
    const bool closed = file_->close();
    file_ = nullptr;
    return closed && !failed_;
  }
  bool complete = !failed_ && file_->sync();
  complete = file_->close() && complete;
  const ReplaceResult replaced = complete ? host_.replace_file(target_, temporary_name_) : REPLACE_REFUSED;
  if (replaced == REPLACE_REFUSED) {
    refused_ = complete;
    failed_ = true;
    throw_away();
    return false;
  }
  // In its place, though perhaps not for good: that is no file to throw away.
  file_ = nullptr;
  failed_ = replaced != REPLACE_DONE;
  return !failed_;
}

void SavedFile::throw_away() {
  if (file_ == nullptr) return;
  file_->close();
  file_ = nullptr;
  if (target_.kind != TARGET_IN_PLACE) host_.remove_temporary(target_, temporary_name_);
}

std::unique_ptr<SavedFile> create_saved_file(Host& host, const char* typed_name) {
  try {
    SaveTarget target = host.find_save_target(typed_name);
    // A file is never written where it is: where no temporary file can be
    // made beside it, or it may not be replaced, it is not saved at all.
    if (target.kind == TARGET_UNWRITABLE) return nullptr;
    auto saved = std::make_unique<SavedFile>(host, std::move(target));
    if (!saved->start(typed_name)) return nullptr;
    return saved;
  } catch (const std::bad_alloc&) {
    // Short of memory for a path, the file cannot be created.
    return nullptr;
  }
}
