// Command 6: saving the dictionary to a file the user names.
#pragma once

#include "dictionary/dictionary.h"

class Console;
class Host;
struct Session;

/// Asks for a file name until a file is created (or the input ends), then
/// writes the dictionary in its current order under a header naming `source`
/// and `order`, with CR LF line ends; reports whether that worked.
void save_dictionary(const Dictionary& dictionary, SortOrder order, const char* source, Console& console, Host& host);

/// Command 6.
void run_dictionary_save(Session& session);
