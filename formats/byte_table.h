// The character report's counts of byte values (-r) in the forms other
// programs read, one entry per byte value that occurs, in increasing order.
// Each returns false if a write failed.
#pragma once

#include "host/host.h"
#include "text_stats/char_report.h"

/// A line "count<TAB>0x41" per byte value, LF line ends, no header.
bool write_bytes_tsv(const ByteCounts& counts, OutputStream& out);
/// A header line "byte,count", then "0x41,count" lines, CR LF line ends.
bool write_bytes_csv(const ByteCounts& counts, OutputStream& out);
/// One JSON array of {"byte": "0x41", "count": ...} objects.
bool write_bytes_json(const ByteCounts& counts, OutputStream& out);
