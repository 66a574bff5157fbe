// How many processors this process may run on, for the threads of a build.
#pragma once

/// The processors the process may run on (its affinity), at least 1.
unsigned available_processors();

/// The threads of a build unless asked for otherwise, and asked for as 0:
/// one a processor the process may run on, at most 32, past which the parts in flight cost more memory than
/// the threads save time.
inline unsigned jobs_for_the_processors() {
  const unsigned processors = available_processors();
  return processors < 32 ? processors : 32;
}
