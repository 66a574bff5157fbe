#include "host/windows_names.h"

#include "host/windows_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "host/host.h"
#include "host/utf16_names.h"

std::wstring wide_name(const std::string& name) {
  std::u16string utf16;
  if (utf16_of_utf8(name, utf16)) return std::wstring(utf16.begin(), utf16.end());
  const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()),
                                       nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), wide.data(),
                          size) != size) {
    return {};
  }
  return wide;
}

std::wstring wide_name(const char* name) { return wide_name(std::string(name)); }

std::string utf8_name(const std::wstring& name) { return utf8_of_utf16(std::u16string(name.begin(), name.end())); }

// The arguments as the user typed them, from the command line's UTF-16, split
// by the system's rules; `argv`, in the system's code page, only where that
// cannot be had.
std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8_name(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string program_directory() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0) return {};
    if (length < program.size()) {
      program.resize(length);
      break;
    }
    // Cut short: a longer buffer, up to the longest path Windows has.
    if (program.size() >= 32768) return {};
    program.resize(program.size() * 2);
  }
  std::string directory = utf8_name(program);
  directory.erase(directory.find_last_of("\\/") + 1);
  return directory;
}

bool is_directory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide_name(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
