#include "console/commands.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "console/file_name.h"
#include "console/menus.h"
#include "console/program_state.h"
#include "console/texts.h"
#include "dictionary/dictionary_file.h"
#include "dictionary/sort.h"
#include "dictionary/texts.h"
#include "io/saved_file.h"
#include "io/text_source.h"
#include "segmentation/unicode_words.h"
#include "segmentation/whole_text.h"
#include "text_stats/char_report.h"
#include "text_stats/counts.h"

namespace {

// What a keyboard text does with the rest of the menu reply's line.
enum PendingLine {
  KEEP_PENDING_LINE = 0,  // it starts the text (commands 2 to 4)
  DROP_PENDING_LINE = 1,  // it is dropped first (command 5)
};

// Opens the chosen text for one command: the keyboard (after "Vyvedete
// tekst:"), or the input file reopened by name. Returns nullptr, with the
// message shown, when the file no longer opens. Closing is the source's end.
//
// The counts and the report keep the rest of the menu reply's line, so that
// its line end at least is the start of a keyboard text and is counted; a
// keyboard build drops it, so that a dictionary holds only what was typed
// after the prompt.
std::unique_ptr<TextSource> open_text_source(Session& session, PendingLine pending) {
  if (session.state.input_mode == INPUT_KEYBOARD) {
    // The source is made before the prompt: once the user is asked for a
    // text, nothing may fail before the text is read.
    auto keyboard = std::make_unique<TextSource>(session.console);
    session.console.print(TEXT_ENTER_TEXT);
    if (pending == DROP_PENDING_LINE) session.console.discard_pending_input();
    return keyboard;
  }
  std::unique_ptr<InputStream> file = session.host.open_file(session.state.input_name);
  if (file == nullptr) {
    session.console.print(TEXT_OPEN_FAILED);
    return nullptr;
  }
  return std::make_unique<TextSource>(std::move(file));
}

// Shows a read error when the text ended by one; returns true if it did.
bool report_read_error(const TextSource& source, Console& console) {
  if (!source.failed()) return false;
  console.print(TEXT_READ_ERROR);
  return true;
}

void run_count(Session& session, const char* format, std::uint64_t (*count)(TextSource&)) {
  std::unique_ptr<TextSource> source = open_text_source(session, KEEP_PENDING_LINE);
  if (source == nullptr) return;
  const std::uint64_t result = count(*source);
  if (report_read_error(*source, session.console)) return;
  session.console.print_format(format, {result});
}

// Commands 3 and 4 under --unicode: the text is read whole, then segmented.
// Memory that runs out ends the command as it ends any other.
std::uint64_t count_as_a_reader(TextSource& source, UnicodeStatus (*count)(const unsigned char*, std::size_t,
                                                                           UnicodeEncoding, std::uint64_t*)) {
  WholeText text;
  if (!read_whole_text(source, text)) return 0;
  std::uint64_t result = 0;
  if (count(reinterpret_cast<const unsigned char*>(text.bytes.data()), text.bytes.size(), encoding_of(text), &result) !=
      UNICODE_DONE) {
    throw std::bad_alloc();
  }
  return result;
}

std::uint64_t count_words_as_a_reader(TextSource& source) { return count_as_a_reader(source, unicode_count_words); }
std::uint64_t count_sentences_as_a_reader(TextSource& source) {
  return count_as_a_reader(source, unicode_count_sentences);
}

// Command 5 under --unicode.
BuildStatus build_dictionary_as_a_reader(TextSource& source, Dictionary& built, AllocationBudget* budget) {
  WholeText text;
  if (!read_whole_text(source, text)) return BUILD_READ_ERROR;
  if (unicode_build_dictionary(reinterpret_cast<const unsigned char*>(text.bytes.data()), text.bytes.size(),
                               encoding_of(text), built, budget) != UNICODE_DONE) {
    return BUILD_NO_MEMORY_DICTIONARY;
  }
  return BUILD_DONE;
}

const char* build_failure_text(BuildStatus status) {
  switch (status) {
    case BUILD_NO_MEMORY_DICTIONARY: return TEXT_NO_MEMORY_DICTIONARY;
    case BUILD_NO_MEMORY_BUFFER: return TEXT_NO_MEMORY_BUFFER;
    case BUILD_NO_MEMORY_COUNTS: return TEXT_NO_MEMORY_COUNTS;
    case BUILD_NO_MEMORY_BUFFER_GROWTH: return TEXT_NO_MEMORY_BUFFER_GROWTH;
    case BUILD_NO_MEMORY_WORD: return TEXT_NO_MEMORY_WORD;
    case BUILD_NO_MEMORY_WORDS_GROWTH: return TEXT_NO_MEMORY_WORDS_GROWTH;
    case BUILD_NO_MEMORY_COUNTS_GROWTH: return TEXT_NO_MEMORY_COUNTS_GROWTH;
    case BUILD_READ_ERROR: return TEXT_READ_ERROR;
    case BUILD_DONE: break;
  }
  return "";
}

void skip_rest_of_text(TextSource& source) {
  const unsigned char* data;
  std::size_t size;
  while (source.next_block(&data, &size)) {
  }
}

// Asks until a file is created; nullptr when the input ends first. The text
// file the dictionary was built from, however its name is spelled, is one that
// cannot be created: saving over it would lose the text.
std::unique_ptr<SavedFile> create_named_file(Console& console, Host& host, const char* input_file) {
  char name[NAME_BUFFER_SIZE] = {};
  std::unique_ptr<SavedFile> file;
  auto create = [&file, &host, input_file](const char* typed) {
    if (input_file != nullptr && host.same_file(typed, input_file)) return false;
    return (file = create_saved_file(host, typed)) != nullptr;
  };
  if (!ask_for_file_name(console, TEXT_ENTER_SAVE_NAME, name, create)) return nullptr;
  console.print(TEXT_SAVE_OPENED);
  return file;
}

struct SortChoice {
  SortOrder order;
  const char* done;  // the message once sorted
};

bool run_sort_menu(Session& session, const char* menu, SortChoice ascending, SortChoice descending) {
  SortChoice chosen;
  switch (read_menu_reply(session.console, menu, 3)) {
    case 0:
      return false;
    case 1:
      chosen = ascending;
      break;
    case 2:
      chosen = descending;
      break;
    default:
      session.console.print(TEXT_BACK_TO_MAIN_MENU);
      return true;
  }
  sort_dictionary(session.state.dictionary, chosen.order);
  session.state.order = chosen.order;
  session.console.print(chosen.done);
  return true;
}

}  // namespace

// The text is read in full and closed before the report is written, so that
// the report may even replace it (a text named kur.c). An earlier report
// stays as it was unless all of the new one was written.
void run_character_report(Session& session) {
  ByteCounts counts;
  {
    std::unique_ptr<TextSource> source = open_text_source(session, KEEP_PENDING_LINE);
    if (source == nullptr) return;
    counts = count_bytes(*source);
    if (report_read_error(*source, session.console)) return;
  }
  std::unique_ptr<OutputStream> file = create_saved_file(session.host, REPORT_FILE_NAME);
  if (file == nullptr) {
    session.console.print(TEXT_OPEN_FAILED);
    return;
  }
  bool saved = write_report(counts, *file) && file->close();
  if (!saved) session.console.print(TEXT_WRITE_ERROR);
}

void run_word_count(Session& session) {
  const bool as_a_reader = session.state.word_rule == WORDS_AS_A_READER_SEES;
  run_count(session, TEXT_WORDS, as_a_reader ? count_words_as_a_reader : count_words);
}

void run_sentence_count(Session& session) {
  const bool as_a_reader = session.state.word_rule == WORDS_AS_A_READER_SEES;
  run_count(session, TEXT_SENTENCES, as_a_reader ? count_sentences_as_a_reader : count_sentences);
}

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
  const BuildStatus status = state.word_rule == WORDS_AS_A_READER_SEES
                                 ? build_dictionary_as_a_reader(*source, built, session.allocation_budget)
                                 : build_dictionary(*source, built, session.allocation_budget);
  if (status == BUILD_DONE) {
    state.dictionary = std::move(built);
    state.has_dictionary = true;
    console.print(TEXT_BUILT);
    return;
  }
  console.print(build_failure_text(status));
  state.has_dictionary = false;
  // A build that failed in the middle of a keyboard text leaves the rest of
  // the text unread; it belongs to this command, not to the menus after it.
  if (state.input_mode == INPUT_KEYBOARD) skip_rest_of_text(*source);
  console.print(TEXT_NO_DICTIONARY);
}

// The dictionary is written in its current order under a header naming its
// text and that order. The file it replaces stays as it was unless all of it
// was written; where all was written but could not take that file's place,
// another name is asked for.
void run_dictionary_save(Session& session) {
  const ProgramState& state = session.state;
  const char* source = state.input_mode == INPUT_KEYBOARD ? FILE_KEYBOARD_LABEL : state.input_name;
  const char* input_file = state.input_mode == INPUT_FILE ? state.input_name : nullptr;
  for (;;) {
    std::unique_ptr<SavedFile> file = create_named_file(session.console, session.host, input_file);
    if (file == nullptr) return;
    bool saved = write_dictionary_file(state.dictionary, state.order, source, *file) && file->close();
    session.console.print(saved ? TEXT_SAVED : TEXT_WRITE_ERROR);
    if (saved || !file->refused()) return;
  }
}

bool run_alphabetical_sort(Session& session) {
  return run_sort_menu(session, ALPHABETICAL_SORT_MENU, {ALPHA_ASCENDING, TEXT_SORTED_ALPHA_ASCENDING},
                       {ALPHA_DESCENDING, TEXT_SORTED_ALPHA_DESCENDING});
}

bool run_count_sort(Session& session) {
  return run_sort_menu(session, COUNT_SORT_MENU, {COUNT_ASCENDING, TEXT_SORTED_COUNT_ASCENDING},
                       {COUNT_DESCENDING, TEXT_SORTED_COUNT_DESCENDING});
}
