// What a path names, and the names a directory holds: for the command line's
// walk through the directories it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum PathKind {
  PATH_MISSING = 0,    // nothing there, or nothing that can be looked at
  PATH_FILE = 1,       // a regular file
  PATH_DIRECTORY = 2,
  PATH_LINK = 3,       // a symbolic link, not followed
  PATH_OTHER = 4,      // a device, a FIFO, a socket
};

/// What `path` names, symbolic links followed or not; for PATH_MISSING,
/// `reason` says why, in the system's words.
PathKind path_kind(const std::string& path, bool follow_links, std::string& reason);

/// The size of the regular file `path`; 0 for anything else, or where it
/// cannot be told.
std::uint64_t size_of_file(const std::string& path);

/// The names in the directory `path`, but for "." and "..", in no order;
/// false, with the system's reason, when it cannot be read through.
bool list_directory(const std::string& path, std::vector<std::string>& names, std::string& reason);
