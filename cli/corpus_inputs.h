// The texts a run reads: the FILEs as given, or the names --files0-from
// lists, each directory among them standing for the files inside it.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/run_parts.h"

/// The inputs in the order they are read. A directory is walked through
/// all its subdirectories, its regular files taken in the byte order of
/// their paths; names that start with a dot, and symbolic links, are left
/// out, as grep -r leaves them. A directory that cannot be read, and an
/// empty name in the list, are said on standard error and left out, and
/// `*all_found` is then false. Any other name is kept, for its open to say
/// what is wrong with it.
std::vector<std::string> list_inputs(Host& host, const Options& options, Errors& errors, bool* all_found);
