// The character report's file: a line for each byte value that occurs.
#pragma once

#include "text_stats/char_report.h"

class OutputStream;

/// Writes the report, one line per byte value that occurs, in increasing
/// order, with CR LF line ends; returns false if a write failed.
bool write_report(const ByteCounts& counts, OutputStream& out);
