// Dictionaries in tests: built from the bytes of an input file, and read back
// as plain entries to compare with reference::dictionary_of and the like.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "io/text_reader.h"
#include "io/text_source.h"
#include "dictionary/dictionary.h"
#include "fake_host.h"
#include "reference.h"

using reference::Entries;

/// The entries in use, in their order.
inline Entries entries_of(const Dictionary& dictionary) {
  Entries entries;
  for (std::size_t i = 0; i < dictionary.size; ++i) entries.emplace_back(dictionary.words[i], dictionary.counts[i]);
  return entries;
}

/// Builds the dictionary of an input file holding `raw`, read in pieces of at
/// most `max_read` bytes and blocks of `block_size`; false if the build failed.
inline bool build_from_file(const std::string& raw, Dictionary& dictionary, std::size_t max_read = 1 << 20,
                            std::size_t block_size = TextReader::DEFAULT_BLOCK_SIZE) {
  TextSource source(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, max_read), block_size);
  return build_dictionary(source, dictionary) == BUILD_DONE;
}
