// The character report: how often each byte value occurs in a text
// (formats/character_report.h writes it).
#pragma once

#include <array>
#include <cstdint>

class TextSource;

using ByteCounts = std::array<std::uint64_t, 256>;

/// Reads the source to its end and counts each byte value; a text in UTF-16
/// is counted as the bytes it is, every one of them.
ByteCounts count_bytes(TextSource& source);
