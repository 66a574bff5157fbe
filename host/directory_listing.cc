/*
 * Looks paths up through std::filesystem's error_code overloads, so a file system error becomes a
 * return value instead of an exception. Strings go in through path_of and listed names come out
 * through name_of, which keeps the platform's own path form inside. Nothing is remembered between
 * calls.
 */
#include "host/directory_listing.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "host/windows_names.h"
#endif

namespace fs = std::filesystem;

namespace {

// The names are UTF-8 on every host. A path made from bytes would be read in
// Windows' code page there, so it is made from the name's UTF-16.
#ifdef _WIN32
fs::path path_of(const std::string& name) { return fs::path(wide_name(name)); }
std::string name_of(const fs::path& path) { return utf8_name(path.native()); }
#else
fs::path path_of(const std::string& name) { return fs::path(name); }
std::string name_of(const fs::path& path) { return path.native(); }
#endif

}  // namespace

PathKind path_kind(const std::string& path, bool follow_links, std::string& reason) {
  std::error_code error;
  const fs::path file = path_of(path);
  // With links followed, a dangling link comes out as PATH_MISSING and PATH_LINK cannot occur.
  const fs::file_status status = follow_links ? fs::status(file, error) : fs::symlink_status(file, error);
  if (error) {
    reason = error.message();
    return PATH_MISSING;
  }
  switch (status.type()) {
    case fs::file_type::regular: return PATH_FILE;
    case fs::file_type::directory: return PATH_DIRECTORY;
    case fs::file_type::symlink: return PATH_LINK;
    // Here `error` is clear, so the reason has to be made from the errno value.
    case fs::file_type::not_found:
      reason = std::make_error_code(std::errc::no_such_file_or_directory).message();
      return PATH_MISSING;
    default: return PATH_OTHER;
  }
}

bool list_directory(const std::string& path, std::vector<std::string>& names, std::string& reason) {
  std::error_code error;
  fs::directory_iterator entry(path_of(path), error);
  // Names are appended to what `names` holds, and those read before a failure stay there.
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    names.push_back(name_of(entry->path().filename()));
  }
  if (error) reason = error.message();
  return !error;
}

std::uint64_t size_of_file(const std::string& path) {
  std::error_code error;
  const fs::path file = path_of(path);
  if (!fs::is_regular_file(file, error)) return 0;
  const std::uintmax_t size = fs::file_size(file, error);
  // On failure file_size gives the largest uintmax_t, which must not pass for a size.
  return error ? 0 : static_cast<std::uint64_t>(size);
}
