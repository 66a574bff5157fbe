// The program's only loop: the main menu, and the commands it hands out.
#pragma once

#include <memory>

#include "console/program_state.h"
#include "console/text_source.h"
#include "host/host.h"

/// Runs the program on `host` until command 9, or until no reply can come;
/// returns the exit status: 0, or 1 if standard output could not be written.
int run_main_loop(Host& host);

/// Runs the main loop of an existing session (tests give it an in-memory console).
int run_session(Session& session);

/// Shows the main menu until a command from 1 to 9 is chosen; returns it, or 0
/// when no reply can ever come.
int show_main_menu(Console& console);

/// Command 1: the choice of the text source.
void choose_input(Session& session);

/// Command 9, and the end of the program whenever no reply can come: releases
/// the dictionary and says goodbye.
void exit_program(Session& session);

/// Opens the chosen text for commands 2 to 4: the keyboard (after "Vyvedete
/// tekst:"), or the input file reopened by name. Returns nullptr, with the
/// message shown, when the file no longer opens. Closing is the source's end.
std::unique_ptr<TextSource> open_text_source(Session& session);

/// Shows a read error when the text ended by one; returns true if it did.
bool report_read_error(const TextSource& source, Console& console);
