#include "text_stats/char_report.h"

#include "console/main_loop.h"
#include "console/texts.h"
#include "console/writer.h"

namespace {
constexpr char REPORT_LINE[] = "Simvolyt: %c  se sreshta %d pyti\n";
}  // namespace

ByteCounts count_bytes(TextSource& source) {
  // Four tables side by side, so that runs of one byte value do not wait on
  // one counter; summed at the end.
  std::array<ByteCounts, 4> partial{};
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
      ++partial[0][data[i]];
      ++partial[1][data[i + 1]];
      ++partial[2][data[i + 2]];
      ++partial[3][data[i + 3]];
    }
    for (; i < size; ++i) ++partial[0][data[i]];
  }
  ByteCounts counts{};
  for (const ByteCounts& table : partial) {
    for (int b = 0; b < 256; ++b) counts[b] += table[b];
  }
  return counts;
}

void report_character_counts(TextSource& source, Console& console, Host& host) {
  ByteCounts counts = count_bytes(source);
  if (report_read_error(source, console)) return;
  std::unique_ptr<OutputStream> file = host.create_file(REPORT_FILE_NAME);
  if (file == nullptr) {
    console.print(TEXT_OPEN_FAILED);
    return;
  }
  BufferedWriter report(*file, LINE_ENDS_CRLF);
  for (int b = 0; b < 256; ++b) {
    if (counts[b] == 0) continue;
    report.write_format(REPORT_LINE, {FormatArg::byte(static_cast<unsigned char>(b)), counts[b]});
  }
  bool written = report.flush();
  if (!file->close() || !written) console.print(TEXT_WRITE_ERROR);
}

void run_character_report(Session& session) {
  std::unique_ptr<TextSource> source = open_text_source(session);
  if (source == nullptr) return;
  report_character_counts(*source, session.console, session.host);
}
