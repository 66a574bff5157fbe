// The command-line mode: the analyses the options ask for, on the files named,
// printed for the next program to read; no menu, no prompt.
#pragma once

#include "cli/options.h"
#include "host/host.h"

/// Carries out `options`; returns the exit status: 0 when everything asked
/// for was written, 1 when something could not be read or written, 2 for a
/// usage error.
int run_command_line(Host& host, const Options& options);
