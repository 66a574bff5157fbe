/*
 * Empties the dictionary and resets its flag and sort order together.
 */
#include "console/program_state.h"

void forget_dictionary(ProgramState& state) {
  release_dictionary(state.dictionary);
  state.has_dictionary = false;
  state.order = UNSORTED;
}
