// Saving a file without ever losing the one it replaces. What is written goes
// to a new temporary file beside the target; only when all of it has reached
// the disk does that file take the target's place, in one step. Until then,
// and whenever a step fails, the target stays exactly as it was.
#pragma once

#include <memory>

#include "host/host.h"

/// Opens the file a command saves under `typed_name`; nullptr when it cannot
/// be created (a read-only file, a directory, a name that leads nowhere).
/// The file replaces the target only when close() succeeds after every write
/// did: one destroyed unclosed, or closed after a failed write, is thrown
/// away. A device or FIFO, and a file whose directory takes no new file, are
/// written in place, as the only way to write them.
std::unique_ptr<OutputStream> create_saved_file(Host& host, const char* typed_name);
