// The main menu's commands 2 to 8, one function each: each opens what it
// needs, calls the analysis and shows what came of it in the menu's words.
// Commands 1 and 9 belong to the main loop.
#pragma once

struct Session;

/// Command 2: the character report, written to the report file.
void run_character_report(Session& session);
/// Command 3: prints "Dumite sa N".
void run_word_count(Session& session);
/// Command 4: prints "Izrecheniqta sa N".
void run_sentence_count(Session& session);
/// Command 5: builds the dictionary of the chosen text.
void run_dictionary_build(Session& session);
/// Command 6: saves the dictionary to a file the user names.
void run_dictionary_save(Session& session);
/// Command 7: the alphabetical submenu. Returns false when no reply can ever
/// come, which ends the program.
bool run_alphabetical_sort(Session& session);
/// Command 8: the by-count submenu; returns false as command 7 does.
bool run_count_sort(Session& session);
