// Commands 7 and 8: sorting the dictionary alphabetically or by count.
//
// Each sort gives exactly the order of an exchange sort that swaps neighbours
// only when they are strictly out of order: entries that compare equal keep
// the order they had, such as the alphabetical order of an earlier sort.
#pragma once

class Console;
struct Dictionary;
struct Session;

/// Each reorders the entries, moving words and counts together, and prints
/// its message; a dictionary of 0 or 1 entries is left as it is.
void sort_alphabetical_ascending(Dictionary& dictionary, Console& console);
void sort_alphabetical_descending(Dictionary& dictionary, Console& console);
void sort_by_count_ascending(Dictionary& dictionary, Console& console);
void sort_by_count_descending(Dictionary& dictionary, Console& console);

/// Command 7: the alphabetical submenu. Returns false when no reply can ever
/// come, which ends the program.
bool run_alphabetical_sort(Session& session);
/// Command 8: the by-count submenu; returns false as command 7 does.
bool run_count_sort(Session& session);
