#include "console/text_source.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/program_state.h"
#include "console/texts.h"

bool TextSource::next_block(const unsigned char** data, std::size_t* size) {
  if (looking_for_mark_) return first_block(data, size);
  if (rest_size_ > 0) {
    *data = rest_;
    *size = rest_size_;
    rest_size_ = 0;
    return true;
  }
  return !ended_ && read_block(data, size);
}

bool TextSource::read_block(const unsigned char** data, std::size_t* size) {
  return console_ != nullptr ? console_->next_block(data, size) : reader_->next_block(data, size);
}

// The three bytes of a mark may come in more than one block (a pipe can hand
// them over one by one), so they are gathered before they are judged. The
// end of the text is remembered: at a terminal, reading again after it would
// wait for a further text.
bool TextSource::first_block(const unsigned char** data, std::size_t* size) {
  looking_for_mark_ = false;
  std::size_t held = 0;
  const unsigned char* block = nullptr;
  std::size_t block_size = 0;
  while (held < sizeof start_) {
    if (!read_block(&block, &block_size)) {
      ended_ = true;
      block_size = 0;
      break;
    }
    std::size_t take = std::min(sizeof start_ - held, block_size);
    std::memcpy(start_ + held, block, take);
    held += take;
    block += take;
    block_size -= take;
  }
  static constexpr unsigned char MARK[3] = {0xEF, 0xBB, 0xBF};
  if (held == sizeof start_ && std::memcmp(start_, MARK, sizeof MARK) == 0) held = 0;
  rest_ = block;
  rest_size_ = block_size;
  if (held > 0) {
    *data = start_;
    *size = held;
    return true;
  }
  return next_block(data, size);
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
