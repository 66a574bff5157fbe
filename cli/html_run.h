// --html: the figures of a text or a corpus gathered for the HTML report.
#pragma once

#include "cli/options.h"
#include "cli/run_parts.h"
#include "host/host.h"

/// Reads every file twice, each time on the threads of -j, the files in
/// turn on this one: once for the dictionaries, the bigrams, the summaries,
/// the sentences and the letters, and, with several files, once more for
/// where the most frequent words occur. A file that cannot be read ends the
/// run and writes nothing. Returns the exit status.
int run_html(Host& host, const Options& options, Errors& errors);
