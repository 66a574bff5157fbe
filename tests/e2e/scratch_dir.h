// A fresh working directory for one run of the program, removed afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class ScratchDir {
 public:
  /// Makes a new directory under TEXTAN_E2E_SCRATCH if that is set, else under
  /// the system's temporary directory. Its name holds only letters, digits and
  /// underscores, so that its path can be typed as a DOS-style name.
  ScratchDir();
  /// Removes the directory and everything in it.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// The directory's absolute path; empty if it could not be made.
  const std::string& path() const { return path_; }
  /// The path of `name` inside the directory.
  std::string operator/(std::string_view name) const;
  /// Writes `bytes` to the file `name` inside the directory, replacing it.
  void write(std::string_view name, std::string_view bytes) const;
  /// The bytes of the file `name` inside the directory; nothing if there is no
  /// such file.
  std::optional<std::string> read(std::string_view name) const;

 private:
  std::string path_;
};

/// Writes `bytes` to the file at `path`, replacing it.
void write_file(const std::string& path, std::string_view bytes);
/// The bytes of the file at `path`; nothing if there is no such file.
std::optional<std::string> read_file(const std::string& path);

/// Where the program writes its character report when run in `work`: the
/// file named by TEXTAN_E2E_REPORT_FILE if that is set (a host on which the
/// report's fixed path lies elsewhere), else kur.c in the working directory.
std::string report_path(const ScratchDir& work);
