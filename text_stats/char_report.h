// Command 2: how often each byte value occurs, written to the report file.
#pragma once

#include <array>
#include <cstdint>

struct Session;
class TextSource;

using ByteCounts = std::array<std::uint64_t, 256>;

/// Reads the source to its end and counts each byte value.
ByteCounts count_bytes(TextSource& source);

/// Command 2.
void run_character_report(Session& session);
