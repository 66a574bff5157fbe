#include "dictionary/dictionary.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "console/program_state.h"
#include "console/text_source.h"
#include "console/texts.h"
#include "dictionary/texts.h"

Dictionary::Dictionary(Dictionary&& other) noexcept
    : words(other.words), counts(other.counts), size(other.size), capacity(other.capacity) {
  other.words = nullptr;
  other.counts = nullptr;
  other.size = 0;
  other.capacity = 0;
}

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  if (this != &other) {
    release_dictionary(*this);
    std::swap(words, other.words);
    std::swap(counts, other.counts);
    std::swap(size, other.size);
    std::swap(capacity, other.capacity);
  }
  return *this;
}

Dictionary::~Dictionary() { release_dictionary(*this); }

void release_dictionary(Dictionary& dictionary) {
  if (dictionary.words != nullptr) {
    for (std::size_t i = 0; i < dictionary.size; ++i) std::free(dictionary.words[i]);
  }
  std::free(dictionary.words);
  std::free(dictionary.counts);
  dictionary.words = nullptr;
  dictionary.counts = nullptr;
  dictionary.size = 0;
  dictionary.capacity = 0;
}

namespace {

void skip_rest_of_text(TextSource& source) {
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
  }
}

}  // namespace

void run_dictionary_build(Session& session) {
  ProgramState& state = session.state;
  Console& console = session.console;
  if (state.input_mode == INPUT_FILE && state.has_dictionary) {
    console.print(TEXT_ALREADY_BUILT);
    return;
  }
  std::unique_ptr<TextSource> source = open_text_source(session, DROP_PENDING_LINE);
  if (source == nullptr) {
    console.print(TEXT_NO_DICTIONARY);
    return;
  }
  // A new keyboard text always builds a new dictionary in place of the old.
  if (state.input_mode == INPUT_KEYBOARD) forget_dictionary(state);
  Dictionary built;
  // Most texts tell at once whether they are UTF-8, so a file is read folding
  // as UTF-8, and read again from its start in the rare case that it turns
  // out not to be. A keyboard text cannot be read again: its words are folded
  // once more at its end when it was UTF-8.
  const BuildFolding folding = state.input_mode == INPUT_FILE ? FOLD_AS_UTF8 : FOLD_DECIDED_AT_END;
  BuildResult result = build_dictionary(*source, console, built, session.allocation_budget, folding);
  if (result == BUILD_NOT_UTF8) {
    source = open_text_source(session, DROP_PENDING_LINE);
    result = source == nullptr
                 ? BUILD_FAILED
                 : build_dictionary(*source, console, built, session.allocation_budget, FOLD_DECIDED_AT_END);
  }
  if (result == BUILD_DONE) {
    state.dictionary = std::move(built);
    state.has_dictionary = true;
    console.print(TEXT_BUILT);
  } else {
    state.has_dictionary = false;
    // A build that failed in the middle of a keyboard text leaves the rest of
    // the text unread; it belongs to this command, not to the menus after it.
    if (state.input_mode == INPUT_KEYBOARD) skip_rest_of_text(*source);
    console.print(TEXT_NO_DICTIONARY);
  }
}
