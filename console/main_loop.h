// The program's only loop: the main menu, and the commands it hands out.
#pragma once

#include "console/program_state.h"
#include "host/host.h"

/// Runs the program on `host` until command 9, or until no reply can come;
/// returns the exit status: 0, or 1 if standard output could not be written.
int run_main_loop(Host& host, WordRule word_rule = WORDS_BETWEEN_SEPARATORS);

/// Runs the main loop of an existing session (tests give it an in-memory console).
int run_session(Session& session);
