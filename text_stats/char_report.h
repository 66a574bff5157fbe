// Command 2: how often each byte value occurs, written to the report file.
#pragma once

#include <array>
#include <cstdint>

struct Session;
class Console;
class Host;
class TextSource;

using ByteCounts = std::array<std::uint64_t, 256>;

/// Reads the source to its end and counts each byte value.
ByteCounts count_bytes(TextSource& source);

/// Reads the source and writes the report file, one line per byte value that
/// occurs, in increasing order. Prints a message if reading, creating or
/// writing fails; prints nothing on success.
void report_character_counts(TextSource& source, Console& console, Host& host);

/// Command 2.
void run_character_report(Session& session);
