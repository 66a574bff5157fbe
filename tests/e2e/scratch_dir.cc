/*
 * Ties a private directory's lifetime to a ScratchDir object and copies whole files byte for byte.
 * The constructor settles path_ once; the members join names to it and hand the result to the free
 * functions, which accept paths outside the directory too.
 */
#include "scratch_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::error_code error;
  fs::path base;
  if (const char* root = std::getenv("TEXTAN_E2E_SCRATCH"); root != nullptr && *root != '\0') {
    base = root;
  } else {
    base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
  }
  std::string pattern = (base / "textan_e2e_XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so pattern must be writable. If it or canonical
  // fails, path_ stays empty.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = fs::canonical(pattern, error).string();
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code error;
  fs::remove_all(path_, error);
}

// An absolute name replaces the directory instead of being joined to it.
std::string ScratchDir::operator/(std::string_view name) const { return (fs::path(path_) / name).string(); }

void ScratchDir::write(std::string_view name, std::string_view bytes) const { write_file(*this / name, bytes); }

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ScratchDir::read(std::string_view name) const { return read_file(*this / name); }

std::optional<std::string> read_file(const std::string& path) {
  std::error_code error;
  // Opening a directory can succeed on Linux, so it is turned away first.
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string report_path(const ScratchDir& work) {
  if (const char* path = std::getenv("TEXTAN_E2E_REPORT_FILE"); path != nullptr && *path != '\0') return path;
  return work / "kur.c";
}
