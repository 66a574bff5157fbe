#include "console/text_source.h"

#include "console/console.h"
#include "console/program_state.h"
#include "console/texts.h"

bool TextSource::next_block(const unsigned char** data, std::size_t* size) {
  return console_ != nullptr ? console_->next_block(data, size) : reader_->next_block(data, size);
}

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

bool report_read_error(const TextSource& source, Console& console) {
  if (!source.failed()) return false;
  console.print(TEXT_READ_ERROR);
  return true;
}
