// -d and --merge: the dictionary of the texts, of each text on its own, or of
// dictionaries written before.
#pragma once

#include "cli/options.h"
#include "cli/run_parts.h"

/// `all_found`: whether every input was listed; the status is 1 when not.
int run_dictionary(Host& host, const Options& options, Errors& errors, bool all_found);
