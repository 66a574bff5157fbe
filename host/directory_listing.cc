#include "host/directory_listing.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

PathKind path_kind(const std::string& path, bool follow_links, std::string& reason) {
  std::error_code error;
  const fs::file_status status = follow_links ? fs::status(path, error) : fs::symlink_status(path, error);
  if (error) {
    reason = error.message();
    return PATH_MISSING;
  }
  switch (status.type()) {
    case fs::file_type::regular: return PATH_FILE;
    case fs::file_type::directory: return PATH_DIRECTORY;
    case fs::file_type::symlink: return PATH_LINK;
    case fs::file_type::not_found:
      reason = std::make_error_code(std::errc::no_such_file_or_directory).message();
      return PATH_MISSING;
    default: return PATH_OTHER;
  }
}

bool list_directory(const std::string& path, std::vector<std::string>& names, std::string& reason) {
  std::error_code error;
  fs::directory_iterator entry(path, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  if (error) reason = error.message();
  return !error;
}

std::uint64_t size_of_file(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return 0;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}
