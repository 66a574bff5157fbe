#include "dictionary/dictionary_file.h"

#include "console/main_loop.h"
#include "console/texts.h"
#include "console/writer.h"
#include "dictionary/texts.h"

namespace {

// Asks until a file is created; nullptr when the input ends first.
std::unique_ptr<OutputStream> create_named_file(Console& console, Host& host) {
  char name[NAME_BUFFER_SIZE] = {};
  for (;;) {
    console.print(TEXT_ENTER_SAVE_NAME);
    console.discard_pending_input();
    NameStatus status = read_file_name(console, name);
    console.discard_pending_input();
    switch (status) {
      case NAME_EMPTY:
        console.print(TEXT_EMPTY_NAME);
        break;
      case NAME_INVALID:
        console.print(TEXT_INVALID_NAME);
        break;
      case NAME_INPUT_ENDED:
        console.print(TEXT_NO_NAME);
        return nullptr;
      case NAME_VALID:
        if (std::unique_ptr<OutputStream> file = host.create_file(name)) {
          console.print(TEXT_SAVE_OPENED);
          return file;
        }
        console.print(TEXT_OPEN_FAILED);
        break;
    }
  }
}

}  // namespace

void save_dictionary(const Dictionary& dictionary, SortOrder order, const char* source, Console& console, Host& host) {
  std::unique_ptr<OutputStream> file = create_named_file(console, host);
  if (file == nullptr) return;
  BufferedWriter out(*file, LINE_ENDS_CRLF);
  out.write_format(FILE_SOURCE_LINE, {source});
  out.write(FILE_ORDER_LINES[order]);
  if (dictionary.size == 0) out.write(FILE_NO_WORDS);
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    out.write_format(FILE_ENTRY_LINE, {static_cast<std::uint64_t>(i + 1), dictionary.words[i], dictionary.counts[i]});
  }
  bool written = out.flush();
  console.print(file->close() && written ? TEXT_SAVED : TEXT_WRITE_ERROR);
}

void run_dictionary_save(Session& session) {
  const ProgramState& state = session.state;
  const char* source = state.input_mode == INPUT_KEYBOARD ? FILE_KEYBOARD_LABEL : state.input_name;
  save_dictionary(state.dictionary, state.order, source, session.console, session.host);
}
