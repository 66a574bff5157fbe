// What lives from one command to the next, and what every command works with.
#pragma once

#include "console/console.h"
#include "console/file_name.h"
#include "dictionary/dictionary.h"
#include "host/host.h"

enum InputMode {
  INPUT_NONE = 0,
  INPUT_KEYBOARD = 1,
  INPUT_FILE = 2,
};

/// How commands 3, 4 and 5 read words and sentences.
enum WordRule {
  WORDS_BETWEEN_SEPARATORS = 0,  // runs of bytes between the separators, as ever
  WORDS_AS_A_READER_SEES = 1,    // --unicode: the Unicode rules
  WORDS_OF_LETTERS = 2,          // --letters: runs of letters
  WORDS_OF_LETTERS_AND_DIGITS = 3,  // --letters --digits
};

/// The program's state between commands. After every release of the
/// dictionary it holds no words, has_dictionary is false and order is UNSORTED.
struct ProgramState {
  InputMode input_mode = INPUT_NONE;
  char input_name[NAME_BUFFER_SIZE] = {};  // the input file's name as typed
  Dictionary dictionary;
  bool has_dictionary = false;
  SortOrder order = UNSORTED;
  bool quit = false;
  WordRule word_rule = WORDS_BETWEEN_SEPARATORS;
};

/// A run of the program: its state, its console and the host it runs on.
struct Session {
  Session(Host& host_, Console& console_) : host(host_), console(console_) {}

  Host& host;
  Console& console;
  ProgramState state;
  AllocationBudget* allocation_budget = nullptr;  // tests: make a build's allocation fail
  unsigned jobs = 0;  // the dictionary build's threads; 0: one a processor
};

/// Releases the dictionary and resets what depends on it.
void forget_dictionary(ProgramState& state);
