// How many processors this process may run on, for the threads of a build.
#pragma once

/// The processors the process may run on (its affinity), at least 1.
unsigned available_processors();

/// The threads of a build unless asked for otherwise, and asked for as 0:
/// one a processor the process may run on, at most 32, past which the parts
/// in flight cost more memory than the threads save time; but one thread on
/// fewer than four processors, where the threads' own work (every word is
/// looked up twice, in its part and in its shard) costs about what they
/// save, but for a dictionary's halves (jobs_for_a_dictionary).
inline unsigned jobs_for_the_processors() {
  const unsigned processors = available_processors();
  if (processors < 4) return 1;
  return processors < 32 ? processors : 32;
}

/// The threads of the dictionary of one text unless asked for otherwise:
/// as jobs_for_the_processors, but two on two or three processors for a
/// regular file, which is then built in two halves, each word looked up
/// once as on one thread.
inline unsigned jobs_for_a_dictionary(bool regular_file) {
  const unsigned processors = available_processors();
  if (processors >= 4) return jobs_for_the_processors();
  return processors >= 2 && regular_file ? 2 : 1;
}

/// The threads of a corpus's build unless asked for otherwise: one a
/// processor the process may run on, at most 32, on two processors too, as
/// the merge of its files' dictionaries is shared out as well.
inline unsigned jobs_for_many_files() {
  const unsigned processors = available_processors();
  return processors < 32 ? processors : 32;
}
