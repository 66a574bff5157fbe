/*
 * Gathers input into one block in memory, decides its encoding over the whole block, and only then
 * segments it. A read error therefore returns before anything is counted or built. Both dictionary
 * builds share the last step, and each outcome of the segmentation is translated into the reader's
 * own status.
 */
#include "segmentation/as_a_reader.h"

#include "dictionary/dictionary.h"
#include "segmentation/unicode_words.h"
#include "segmentation/whole_text.h"

namespace {

ReaderStatus reader_status(UnicodeStatus status) {
  switch (status) {
    case UNICODE_DONE: return READER_DONE;
    case UNICODE_NO_MEMORY: return READER_NO_MEMORY;
    case UNICODE_FAILED: break;
  }
  return READER_ICU_FAILED;
}

ReaderStatus build_from(const TextBlock& text, Dictionary& result, AllocationBudget* budget, unsigned jobs) {
  return reader_status(unicode_build_dictionary(text.data(), text.size(), encoding_of(text), result, budget, jobs));
}

}  // namespace

ReaderStatus count_as_a_reader(TextSource& source, bool words, bool sentences, TextCounts* counts, unsigned jobs) {
  TextBlock text;
  if (!text.append(source)) return READER_READ_ERROR;
  const UnicodeEncoding encoding = encoding_of(text);
  // Starts as done so that sentences can be counted without words; if the words fail, the
  // sentences are not tried and their count stays as it was.
  UnicodeStatus status = UNICODE_DONE;
  if (words) status = unicode_count_words(text.data(), text.size(), encoding, &counts->words, jobs);
  if (sentences && status == UNICODE_DONE) {
    status = unicode_count_sentences(text.data(), text.size(), encoding, &counts->sentences, jobs);
  }
  return reader_status(status);
}

ReaderStatus build_dictionary_as_a_reader(TextSequence& texts, Dictionary& result, AllocationBudget* budget,
                                          unsigned jobs) {
  TextBlock text;
  while (TextSource* source = texts.next()) {
    // Each text is appended to the same block, so one encoding is decided for all of them
    // together.
    if (!text.append(*source)) return READER_READ_ERROR;
  }
  return build_from(text, result, budget, jobs);
}

ReaderStatus build_dictionary_as_a_reader(TextSource& source, Dictionary& result, AllocationBudget* budget,
                                          unsigned jobs) {
  TextBlock text;
  if (!text.append(source)) return READER_READ_ERROR;
  return build_from(text, result, budget, jobs);
}
