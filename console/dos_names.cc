/*
 * Rewrites names as text alone, and only where the host does not read DOS names itself.
 */
#include "console/dos_names.h"

#include "host/host.h"

std::string path_of_typed_name(Host& host, const char* typed_name) {
  std::string path(typed_name);
  if (host.reads_dos_names()) return path;
  // Any first character before a colon is dropped with it, so "c:" alone becomes an empty path.
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

const char* report_file_path(Host& host) { return host.reads_dos_names() ? REPORT_DOS_NAME : REPORT_PATH; }
