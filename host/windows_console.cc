#include "host/windows_console.h"

#include <algorithm>

namespace {

// ReadFile and WriteFile count in 32 bits; larger requests go in pieces.
constexpr std::size_t MAX_TRANSFER = 1u << 30;

DWORD transfer_size(std::size_t size) { return static_cast<DWORD>(std::min(size, MAX_TRANSFER)); }

}  // namespace

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Reads once from a handle; returns the count, 0 at the end, -1 on an error.
// A pipe whose writer has gone reports ERROR_BROKEN_PIPE: that is its end.
long read_handle(HANDLE handle, unsigned char* buffer, std::size_t capacity) {
  DWORD n = 0;
  if (ReadFile(handle, buffer, transfer_size(capacity), &n, nullptr)) return static_cast<long>(n);
  DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}

bool write_handle(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(handle, data, transfer_size(size), &n, nullptr) || n == 0) return false;
    data += n;
    size -= n;
  }
  return true;
}
