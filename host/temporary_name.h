// The name of the temporary file a save writes beside its target, the same on
// every host.
#pragma once

#include <cstddef>
#include <string>

/// The name of a temporary file beside `target_name`: that name, the
/// program's, and the process number, as in book.dic.textan-4711.tmp, with
/// -1, -2 ... before .tmp on later attempts. Where that is longer than
/// `max_length` bytes, the longest name the file system takes, the part from
/// the target's name is shortened, not in the middle of a UTF-8 character; what
/// names the program and the process stays, so a user knows what made the file.
inline std::string temporary_name(const std::string& target_name, unsigned long process, int attempt,
                                  std::size_t max_length) {
  std::string suffix = ".textan-" + std::to_string(process);
  if (attempt > 0) suffix += "-" + std::to_string(attempt);
  suffix += ".tmp";
  std::size_t kept = target_name.size();
  if (kept + suffix.size() > max_length) {
    kept = max_length > suffix.size() ? max_length - suffix.size() : 0;
    // Back to the start of a character: a UTF-8 continuation byte is 10xxxxxx.
    while (kept > 0 && (static_cast<unsigned char>(target_name[kept]) & 0xC0) == 0x80) --kept;
  }
  return target_name.substr(0, kept) + suffix;
}
