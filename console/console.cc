#include "console/console.h"

Console::Console(InputStream& input, bool is_terminal, OutputStream& output)
    : in_(input, TEXT_CONSOLE), is_terminal_(is_terminal), out_(output, LINE_ENDS_AS_IS) {}

bool Console::closed() const { return in_.failed() || (input_ended_ && !is_terminal_) || out_.failed(); }

// Whatever the user is to answer must be on the screen before the program waits,
// also when standard output is a pipe.
void Console::before_reading() {
  if (!in_.has_buffered()) out_.flush();
}

void Console::note_consumed(int byte) {
  if (byte == END_OF_TEXT) {
    input_ended_ = true;
    at_line_start_ = true;
  } else {
    at_line_start_ = byte == '\n';
  }
}

int Console::read_byte() {
  before_reading();
  int byte = in_.read_byte();
  note_consumed(byte);
  return byte;
}

// A byte looked at belongs to the current line, even if it is left pending:
// discarding then drops it with the rest of its line.
int Console::peek_byte() {
  before_reading();
  int byte = in_.peek_byte();
  if (byte != END_OF_TEXT) at_line_start_ = false;
  return byte;
}

bool Console::next_block(const unsigned char** data, std::size_t* size) {
  before_reading();
  if (!in_.next_block(data, size)) {
    note_consumed(END_OF_TEXT);
    return false;
  }
  note_consumed((*data)[*size - 1]);
  return true;
}

void Console::discard_pending_input() {
  if (at_line_start_) return;
  before_reading();
  if (!in_.skip_line()) input_ended_ = true;
  at_line_start_ = true;
}
