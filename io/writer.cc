/*
 * Gathers output in a fixed buffer and hands it to the stream when the next piece does not fit or
 * flush is called. Text passes through write, which turns LF into CR LF if asked, then through
 * put. The first failed write sets failed_ for good, so callers may check just the final flush,
 * which they need for the last bytes.
 */
#include "io/writer.h"

#include <array>
#include <cstring>

void BufferedWriter::put(const char* data, std::size_t size) {
  if (size > sizeof buffer_ - used_ && !flush()) return;
  // Too big even for the empty buffer; the flush above has already sent the earlier bytes, so
  // order holds.
  if (size > sizeof buffer_) {
    if (!failed_ && !out_.write(data, size)) failed_ = true;
    return;
  }
  std::memcpy(buffer_ + used_, data, size);
  used_ += size;
}

void BufferedWriter::write(std::string_view text) {
  if (failed_) return;
  if (line_ends_ == LINE_ENDS_AS_IS) {
    put(text.data(), text.size());
    return;
  }
  for (;;) {
    std::size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) break;
    put(text.data(), line_end);
    put("\r\n", 2);
    text.remove_prefix(line_end + 1);
  }
  put(text.data(), text.size());
}

void BufferedWriter::write_number(std::int64_t number) {
  char digits[24];
  char* p = digits + sizeof digits;
  // Negating as unsigned keeps INT64_MIN defined: its magnitude, 2^63, does not fit int64_t.
  std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *--p = '-';
  put(p, static_cast<std::size_t>(digits + sizeof digits - p));
}

bool BufferedWriter::flush() {
  if (!failed_ && used_ > 0 && !out_.write(buffer_, used_)) failed_ = true;
  // Emptied after a failure too, dropping those bytes.
  used_ = 0;
  return !failed_;
}

namespace {
constexpr std::array<char, 256> every_byte() {
  std::array<char, 256> bytes{};
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
  return bytes;
}
// Static storage, so the view made by byte() never dangles.
constexpr std::array<char, 256> EVERY_BYTE = every_byte();
}  // namespace

FormatArg FormatArg::byte(unsigned char value) { return FormatArg(std::string_view(&EVERY_BYTE[value], 1)); }

void BufferedWriter::write_format(std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* arg = args.begin();
  for (;;) {
    std::size_t mark = format.find('%');
    if (mark == std::string_view::npos || mark + 1 >= format.size() || arg == args.end()) break;
    write(format.substr(0, mark));
    if (format[mark + 1] == 'd') {
      write_number(arg->number);
    } else {
      // Goes through write, so an LF inside a value is converted too.
      write(arg->text);
    }
    ++arg;
    format.remove_prefix(mark + 2);
  }
  write(format);
}
