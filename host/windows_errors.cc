#include "host/windows_errors.h"

#include "host/windows_api.h"

#include <string_view>

#include "host/windows_names.h"

namespace {

// The system's own words for an error, without the full stop and line end
// that end them; empty where it has none.
std::string system_words(DWORD error) {
  wchar_t* words = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  if (length == 0 || words == nullptr) return {};
  std::wstring text(words, length);
  LocalFree(words);
  while (!text.empty() && std::wstring_view(L"\r\n .").find(text.back()) != std::wstring_view::npos) text.pop_back();
  return utf8_name(text);
}

}  // namespace

// The words a GNU tool would use for the failures a user meets most.
std::string reason_of_error(unsigned long error) {
  switch (error) {
    case 0: return "";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE: return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return "Permission denied";
    case ERROR_DIRECTORY: return "Is a directory";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many open files";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    case ERROR_BAD_FILE_TYPE: return "Not a regular file";
    default: break;
  }
  // Any other failure in the system's words, as its own tools give them.
  const std::string words = system_words(error);
  return words.empty() ? "Input/output error" : words;
}
