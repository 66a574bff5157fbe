// Why the Windows host failed, in the words the POSIX build's reasons use.
#pragma once

#include <string>

/// The reason for a Windows error code (GetLastError): for the failures a user
/// meets most, the words a GNU tool would use ("No such file or directory",
/// "Permission denied"); for any other, the system's own words; empty for 0.
std::string reason_of_error(unsigned long error);
