/*
 * Opens and closes a count of words, releasing the index on failure or completion.
 */
#include "dictionary/word_counter.h"

#include "host/host.h"

bool WordCounter::start() {
  BuildStatus status = table_.start(random_seed());
  if (status == BUILD_DONE) status = table_.start_counts();
  return status == BUILD_DONE || fail(status);
}

bool WordCounter::fail(BuildStatus status) {
  status_ = status;
  release_dictionary(table_.dictionary);
  table_.index.release();
  return false;
}

// No add may follow, as its look-ups need the index released here.
void WordCounter::finish(bool utf8) {
  table_.dictionary.utf8 = utf8;
  table_.index.release();
}
