/*
 * Walks the byte values from 0 to 255, formats those counted, and returns whether the final flush
 * succeeded.
 */
#include "formats/character_report.h"

#include "formats/texts.h"
#include "io/writer.h"

bool write_report(const ByteCounts& counts, OutputStream& out) {
  BufferedWriter report(out, LINE_ENDS_CRLF);
  for (int b = 0; b < 256; ++b) {
    if (counts[b] == 0) continue;
    report.write_format(REPORT_LINE, {FormatArg::byte(static_cast<unsigned char>(b)), counts[b]});
  }
  return report.flush();
}
