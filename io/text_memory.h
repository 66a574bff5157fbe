// The one block of the heap in which a text read whole is kept.
#pragma once

#include <cstddef>

/// Makes room for `wanted` bytes in the heap block `data` of `capacity`
/// bytes: it at least doubles (from 64 KiB), through realloc, which moves a
/// large block's pages rather than copying them, and asks for large pages,
/// so that a text of a hundred megabytes faults in a few hundred pages
/// rather than tens of thousands. Throws std::bad_alloc when there is no
/// memory; the block then stays as it was.
void reserve_text_memory(unsigned char*& data, std::size_t& capacity, std::size_t wanted);
