// A new file given the access of the one it replaces, never more: its owner
// and group where the user may give them, its permission bits, its access
// ACL and its other extended attributes.
#pragma once

#include <sys/stat.h>

#include <string>

/// Gives the file open as `fd` the access of `name` in `directory`, whose
/// status is `old`. Returns SaveWarning flags, with the system's error of the
/// first attribute that could not be kept in `warning_error`.
unsigned take_access_of(int directory, const std::string& name, const struct stat& old, int fd,
                        int& warning_error);
