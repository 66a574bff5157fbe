// The character report: how often each byte value occurs in a text, and the
// report file's lines.
#pragma once

#include <array>
#include <cstdint>

class OutputStream;
class TextSource;

using ByteCounts = std::array<std::uint64_t, 256>;

/// Reads the source to its end and counts each byte value; a text in UTF-16
/// is counted as the bytes it is, every one of them.
ByteCounts count_bytes(TextSource& source);

/// Writes the report, one line per byte value that occurs, in increasing
/// order, with CR LF line ends; returns false if a write failed.
bool write_report(const ByteCounts& counts, OutputStream& out);
