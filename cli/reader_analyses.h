// The command line's analyses of whole texts: the reader's word rule, the
// character frequencies, the summary and the stop words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/run_parts.h"
#include "dictionary/dictionary.h"
#include "host/host.h"
#include "io/text_block.h"
#include "segmentation/unicode_words.h"
#include "segmentation/whole_text.h"
#include "stop_words/stop_words.h"

/// Reads `file` whole onto `text` (after a line end when `text` holds
/// one); false, said so, when it cannot be opened or read.
bool read_text(Host& host, const std::string& file, Errors& errors, TextBlock* text);

/// The dictionary of a text read whole, by the word rule of `options`, and
/// its sentences when `sentences` is not null. Throws std::bad_alloc when
/// memory runs out.
void build_by_rule(const Options& options, const TextBlock& text, Dictionary& dictionary,
                   std::uint64_t* sentences);

/// The lists of --stop-words; false, said so, when one cannot be read.
bool load_stop_words(Host& host, const Options& options, Errors& errors, StopWords* stop_words);

/// --chars: the characters of all the files together. Returns the exit status.
int run_chars(Host& host, const Options& options, Errors& errors);

/// The summary of each file and, with several, of all of them; `all_found`:
/// whether every input was listed. Returns the exit status.
int run_summary(Host& host, const Options& options, Errors& errors, bool all_found);
