#include "dictionary/dictionary_file.h"

#include "console/file_name.h"
#include "console/program_state.h"
#include "console/saved_file.h"
#include "console/texts.h"
#include "console/writer.h"
#include "dictionary/texts.h"

namespace {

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

// Asks for a file name until a file is created (or the input ends), then
// writes the dictionary in its current order under a header naming `source`
// and `order`, with CR LF line ends; reports whether that worked. The file
// it replaces stays as it was unless all of it was written; where all was
// written but could not take that file's place, another name is asked for.
void save_dictionary(const Dictionary& dictionary, SortOrder order, const char* source, const char* input_file,
                     Console& console, Host& host) {
  for (;;) {
    std::unique_ptr<SavedFile> file = create_named_file(console, host, input_file);
    if (file == nullptr) return;
    BufferedWriter out(*file, LINE_ENDS_CRLF);
    out.write_format(FILE_SOURCE_LINE, {source});
    out.write(FILE_ORDER_LINES[order]);
    if (dictionary.size == 0) out.write(FILE_NO_WORDS);
    for (std::size_t i = 0; i < dictionary.size; ++i) {
      out.write_format(FILE_ENTRY_LINE, {static_cast<std::uint64_t>(i + 1), dictionary.words[i], dictionary.counts[i]});
    }
    bool saved = out.flush() && file->close();
    console.print(saved ? TEXT_SAVED : TEXT_WRITE_ERROR);
    if (saved || !file->refused()) return;
  }
}

}  // namespace

void run_dictionary_save(Session& session) {
  const ProgramState& state = session.state;
  const char* source = state.input_mode == INPUT_KEYBOARD ? FILE_KEYBOARD_LABEL : state.input_name;
  const char* input_file = state.input_mode == INPUT_FILE ? state.input_name : nullptr;
  save_dictionary(state.dictionary, state.order, source, input_file, session.console, session.host);
}
