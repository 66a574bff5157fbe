// Command 6: saving the dictionary to a file the user names.
#pragma once

#include "dictionary/dictionary.h"

struct Session;

/// Command 6.
void run_dictionary_save(Session& session);
