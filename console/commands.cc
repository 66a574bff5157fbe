#include "console/commands.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "console/dos_names.h"
#include "console/file_name.h"
#include "console/menus.h"
#include "console/program_state.h"
#include "console/texts.h"
#include "dictionary/sort.h"
#include "formats/character_report.h"
#include "formats/dictionary_file.h"
#include "formats/texts.h"
#include "host/directory_listing.h"
#include "io/progress.h"
#include "host/processors.h"
#include "io/saved_file.h"
#include "io/text_source.h"
#include "letters/reader_dictionary.h"
#include "letters/reader_words.h"
#include "io/text_block.h"
#include "segmentation/as_a_reader.h"
#include "text_stats/char_report.h"
#include "text_stats/counts.h"

namespace {

// The threads of a build or a count under --unicode: -j's, or one a processor.
unsigned jobs_of(const Session& session) { return session.jobs != 0 ? session.jobs : jobs_for_the_processors(); }

// The threads of the plain dictionary of `source`: two on two processors
// for a regular file.
unsigned dictionary_jobs_of(const Session& session, const TextSource& source) {
  return session.jobs != 0 ? session.jobs : jobs_for_a_dictionary(source.regular_file() != nullptr);
}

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
std::unique_ptr<TextSource> open_text_source(Session& session, PendingLine pending, Progress* progress = nullptr) {
  if (session.state.input_mode == INPUT_KEYBOARD) {
    // The source is made before the prompt: once the user is asked for a
    // text, nothing may fail before the text is read.
    auto keyboard = std::make_unique<TextSource>(session.console);
    session.console.print(TEXT_ENTER_TEXT);
    if (pending == DROP_PENDING_LINE) session.console.discard_pending_input();
    return keyboard;
  }
  std::unique_ptr<InputStream> file =
      session.host.open_file(path_of_typed_name(session.host, session.state.input_name).c_str());
  if (file == nullptr) {
    session.console.print(TEXT_OPEN_FAILED);
    return nullptr;
  }
  if (progress != nullptr) file = progress->counted(std::move(file));
  return std::make_unique<TextSource>(std::move(file));
}

// Shows a read error when the text ended by one; returns true if it did.
bool report_read_error(const TextSource& source, Console& console) {
  if (!source.failed()) return false;
  console.print(TEXT_READ_ERROR);
  return true;
}

template <typename Count>
void run_count(Session& session, const char* format, Count count) {
  std::unique_ptr<TextSource> source = open_text_source(session, KEEP_PENDING_LINE);
  if (source == nullptr) return;
  const std::uint64_t result = count(*source);
  if (report_read_error(*source, session.console)) return;
  session.console.print_format(format, {result});
}

// Commands 3 and 4 under --unicode. Memory that runs out ends the command as
// it ends any other.
void run_count_as_a_reader(Session& session, const char* format, bool words) {
  std::unique_ptr<TextSource> source = open_text_source(session, KEEP_PENDING_LINE);
  if (source == nullptr) return;
  TextCounts counts;
  const ReaderStatus status = count_as_a_reader(*source, words, !words, &counts, jobs_of(session));
  if (report_read_error(*source, session.console)) return;
  if (status == READER_ICU_FAILED) return session.console.print(TEXT_ICU_FAILED);
  if (status != READER_DONE) throw std::bad_alloc();
  session.console.print_format(format, {words ? counts.words : counts.sentences});
}

// Commands 3, 4 and 5 under --letters: the text is read whole, then its
// words are read by the reader's rule.
bool by_letters(WordRule rule) { return rule == WORDS_OF_LETTERS || rule == WORDS_OF_LETTERS_AND_DIGITS; }

LetterRule letter_rule_of(WordRule rule, const TextBlock& text) {
  return {letter_encoding_of(text.data(), text.size(), text.marks()), rule == WORDS_OF_LETTERS_AND_DIGITS};
}

ReaderCounts count_by_letters(TextSource& source, WordRule rule) {
  TextBlock text;
  if (!text.append(source)) return {};
  return count_reader_words(text.data(), text.size(), letter_rule_of(rule, text));
}

BuildStatus build_dictionary_by_letters(TextSource& source, WordRule rule, Dictionary& built) {
  TextBlock text;
  if (!text.append(source)) return BUILD_READ_ERROR;
  return build_reader_dictionary(text.data(), text.size(), letter_rule_of(rule, text), built);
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

// Command 5 under --unicode: what a failed build says, or "" when it was built.
const char* reader_failure_text(ReaderStatus status) {
  switch (status) {
    case READER_READ_ERROR: return TEXT_READ_ERROR;
    case READER_NO_MEMORY: return TEXT_NO_MEMORY_DICTIONARY;
    case READER_ICU_FAILED: return TEXT_ICU_FAILED;
    case READER_DONE: break;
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
    const std::string path = path_of_typed_name(host, typed);
    if (input_file != nullptr && host.same_file(path.c_str(), path_of_typed_name(host, input_file).c_str())) {
      return false;
    }
    return (file = create_saved_file(host, path.c_str())) != nullptr;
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

// An earlier report stays as it was unless all of the new one was written.
// The chosen text is never replaced by its report, whatever name or link
// leads the report's name to it: like the dictionary's file, the report
// cannot be created there.
void run_character_report(Session& session) {
  ByteCounts counts;
  {
    std::unique_ptr<TextSource> source = open_text_source(session, KEEP_PENDING_LINE);
    if (source == nullptr) return;
    counts = count_bytes(*source);
    if (report_read_error(*source, session.console)) return;
  }
  const ProgramState& state = session.state;
  const char* report_path = report_file_path(session.host);
  if (state.input_mode == INPUT_FILE &&
      session.host.same_file(report_path, path_of_typed_name(session.host, state.input_name).c_str())) {
    session.console.print(TEXT_OPEN_FAILED);
    return;
  }
  std::unique_ptr<OutputStream> file = create_saved_file(session.host, report_path);
  if (file == nullptr) {
    session.console.print(TEXT_OPEN_FAILED);
    return;
  }
  bool saved = write_report(counts, *file) && file->close();
  if (!saved) session.console.print(TEXT_WRITE_ERROR);
}

void run_word_count(Session& session) {
  const WordRule rule = session.state.word_rule;
  if (rule == WORDS_AS_A_READER_SEES) return run_count_as_a_reader(session, TEXT_WORDS, true);
  if (by_letters(rule)) {
    return run_count(session, TEXT_WORDS, [rule](TextSource& source) { return count_by_letters(source, rule).words; });
  }
  run_count(session, TEXT_WORDS, count_words);
}

void run_sentence_count(Session& session) {
  const WordRule rule = session.state.word_rule;
  if (rule == WORDS_AS_A_READER_SEES) return run_count_as_a_reader(session, TEXT_SENTENCES, false);
  if (by_letters(rule)) {
    return run_count(session, TEXT_SENTENCES,
                     [rule](TextSource& source) { return count_by_letters(source, rule).sentences; });
  }
  run_count(session, TEXT_SENTENCES, count_sentences);
}

void run_dictionary_build(Session& session) {
  ProgramState& state = session.state;
  Console& console = session.console;
  if (state.input_mode == INPUT_FILE && state.has_dictionary) {
    console.print(TEXT_ALREADY_BUILT);
    return;
  }
  // A long build on a file shows how far it has got on standard error, where
  // it is a terminal; standard output stays the menu's alone.
  const bool shown = state.input_mode == INPUT_FILE && session.host.error_output_is_terminal();
  Progress progress(session.host.error_output(), shown,
                    shown ? size_of_file(path_of_typed_name(session.host, state.input_name)) : 0, 1, "");
  std::unique_ptr<TextSource> source = open_text_source(session, DROP_PENDING_LINE, &progress);
  if (source == nullptr) {
    console.print(TEXT_NO_DICTIONARY);
    return;
  }
  // A new keyboard text always builds a new dictionary in place of the old.
  if (state.input_mode == INPUT_KEYBOARD) forget_dictionary(state);
  Dictionary built;
  const char* failure =
      by_letters(state.word_rule) ? build_failure_text(build_dictionary_by_letters(*source, state.word_rule, built))
      : state.word_rule == WORDS_AS_A_READER_SEES
          ? reader_failure_text(
                build_dictionary_as_a_reader(*source, built, session.allocation_budget, jobs_of(session)))
          : build_failure_text(
                build_dictionary(*source, built, session.allocation_budget, dictionary_jobs_of(session, *source)));
  progress.finish();
  if (*failure == '\0') {
    state.dictionary = std::move(built);
    state.has_dictionary = true;
    console.print(TEXT_BUILT);
    return;
  }
  console.print(failure);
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
