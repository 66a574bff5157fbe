// Reading back the dictionaries textan writes as tsv and json, so that a
// saved word list can stand for the text it was made from.
#pragma once

#include <string_view>

#include "dictionary/dictionary.h"

/// "count<TAB>word" lines, the words with the C escapes write_tsv gives
/// them; a final line end may be missing. The words are UTF-8 when their
/// bytes are, as a text is judged. False, with `result` empty, when a line
/// is not such a line.
bool read_tsv_dictionary(std::string_view bytes, Dictionary& result);

/// The array of {"word": ..., "count": ...} objects write_json writes (the
/// key may be another, such as "ngram"): words in UTF-8. False, with
/// `result` empty, when the bytes are not such an array.
bool read_json_dictionary(std::string_view bytes, Dictionary& result);
