// The menu's file names are typed in the DOS style, as on the console the
// program was made for: a drive letter, backslashes. A host that reads such
// names itself (Windows) is handed them as typed; elsewhere a backslash is a
// path separator, and a drive prefix stands for the root directory
// (c:\tmp\a.txt is /tmp/a.txt) or, with no backslash after it, for the
// working directory (c:a.txt is a.txt).
#pragma once

#include <string>

class Host;

/// The character report's file, where the host reads DOS-style names.
inline constexpr char REPORT_DOS_NAME[] = "d:\\kur.c";
/// The same elsewhere: kur.c in the working directory.
inline constexpr char REPORT_PATH[] = "kur.c";

/// The path on `host` of a name typed in the DOS style.
std::string path_of_typed_name(Host& host, const char* typed_name);

/// The path of the character report's file on `host`.
const char* report_file_path(Host& host);
