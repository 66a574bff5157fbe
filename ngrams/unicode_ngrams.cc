/*
 * Feeds one text's folded words to the counter and closes the sequence before, between and after
 * its sentences, so no n-gram joins two of them.
 */
#include "ngrams/unicode_ngrams.h"

#include "segmentation/unicode_word_stream.h"

UnicodeStatus count_unicode_ngrams(const unsigned char* text, std::size_t size, UnicodeEncoding encoding,
                                   NgramCounter& counter) {
  UnicodeWordStream words(text, size, encoding);
  UnicodeWord word;
  counter.end_sentence();
  while (words.next(&word)) {
    counter.add_word(word.folded, word.folded_length);
    if (word.ends_sentence) counter.end_sentence();
  }
  counter.end_sentence();
  return words.status();
}
