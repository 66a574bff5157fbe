// --html: the figures of a text or a corpus gathered for the HTML report.
#pragma once

#include "cli/options.h"
#include "cli/run_parts.h"
#include "host/host.h"

/// Reads every file twice: once for the dictionaries, the summaries and the
/// letters, once for the sentence lengths and where the most frequent words
/// occur. A file that cannot be read ends the run and writes nothing.
/// Returns the exit status.
int run_html(Host& host, const Options& options, Errors& errors);
