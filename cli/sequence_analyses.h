// The command line's analyses beyond single words: the n-grams, the
// concordance and the keywords against a reference corpus.
#pragma once

#include <string>

#include "cli/options.h"
#include "cli/run_parts.h"
#include "dictionary/dictionary.h"
#include "host/host.h"

/// --ngrams: the sequences of one file's words into `result`, the file read
/// whole and its encoding decided on its own; false, said so, when it cannot
/// be read. Throws std::bad_alloc when memory runs out.
bool build_ngrams_of_file(Host& host, const Options& options, const std::string& file, Errors& errors,
                          Dictionary& result);

/// --kwic: every occurrence of the words sought, in its context. Returns the
/// exit status.
int run_concordance(Host& host, const Options& options, Errors& errors);

/// --keywords: the words of the files against the reference corpus. Returns
/// the exit status.
int run_keywords(Host& host, const Options& options, Errors& errors);
