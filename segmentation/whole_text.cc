/*
 * Runs count_utf8 over the whole block once, then chooses the encoding from those counts and the
 * text's marks.
 */
#include "segmentation/whole_text.h"

#include "dictionary/utf8.h"

UnicodeEncoding encoding_of(const TextBlock& text) {
  const Utf8Counts counts = count_utf8(text.data(), text.size());
  return decides_utf8(counts, text.marks()) || counts.ill_formed == 0 ? UNICODE_FROM_UTF8 : UNICODE_FROM_WINDOWS_1251;
}
