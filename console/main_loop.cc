#include "console/main_loop.h"

#include <new>

#include "console/texts.h"
#include "dictionary/dictionary_file.h"
#include "dictionary/sort.h"
#include "dictionary/texts.h"
#include "text_stats/char_report.h"
#include "text_stats/counts.h"

namespace {

// Commands 2 to 8 need a chosen input; 6 to 8 need a dictionary as well.
bool can_run(int command, Session& session) {
  if (command < 2 || command > 8) return true;
  if (session.state.input_mode == INPUT_NONE) {
    session.console.print(TEXT_NO_INPUT);
    return false;
  }
  if (command >= 6 && !session.state.has_dictionary) {
    session.console.print(TEXT_NO_DICTIONARY);
    return false;
  }
  return true;
}

void carry_out(int command, Session& session) {
  switch (command) {
    case 1: choose_input(session); break;                 // Izbor na vhod
    case 2: run_character_report(session); break;         // Broene simvoli
    case 3: run_word_count(session); break;               // Broene dumi
    case 4: run_sentence_count(session); break;           // Broene izrecheniq
    case 5: run_dictionary_build(session); break;         // Syzdavane na dinamichen rechnik
    case 6: run_dictionary_save(session); break;          // Zapisvane na rechnika v fail
    case 7: run_alphabetical_sort(session); break;        // Sortirane ... po azbuchen red
    case 8: run_count_sort(session); break;               // Sortirane ... spored chestotata
    default: exit_program(session); break;                // Izhod
  }
}

void run_command(int command, Session& session) {
  if (!can_run(command, session)) return;
  // Memory that runs out for a command's read buffer or an open file ends
  // that command alone. Whatever it had allocated is owned by objects that
  // release it on the way out, and the state of the program is as before the
  // command, less a dictionary that a keyboard build had already let go.
  try {
    carry_out(command, session);
  } catch (const std::bad_alloc&) {
    session.console.print(TEXT_NO_MEMORY_BUFFER);
    if (command == 5 && !session.state.has_dictionary) session.console.print(TEXT_NO_DICTIONARY);
  }
}

}  // namespace

int run_main_loop(Host& host) {
  try {
    Console console(host.console_input(), host.console_is_terminal(), host.console_output());
    Session session(host, console);
    return run_session(session);
  } catch (const std::bad_alloc&) {
    // Not even the console's buffer could be had.
    host.console_output().write(TEXT_NO_MEMORY_BUFFER, sizeof TEXT_NO_MEMORY_BUFFER - 1);
    return 1;
  }
}

int run_session(Session& session) {
  while (!session.state.quit) {
    int command = show_main_menu(session.console);
    // With no reply to come, the program ends as command 9 ends it.
    run_command(command == 0 ? 9 : command, session);
  }
  session.console.flush();
  return session.console.output_failed() ? 1 : 0;
}

int show_main_menu(Console& console) { return read_menu_reply(console, MAIN_MENU, 9); }

void forget_dictionary(ProgramState& state) {
  release_dictionary(state.dictionary);
  state.has_dictionary = false;
  state.order = UNSORTED;
}

void choose_input(Session& session) {
  Console& console = session.console;
  ProgramState& state = session.state;
  switch (read_menu_reply(console, INPUT_MENU, 3)) {
    case 0:
      exit_program(session);
      return;
    case 1:
      forget_dictionary(state);
      state.input_mode = INPUT_KEYBOARD;
      return;
    case 3:
      state.input_mode = INPUT_NONE;
      console.print(TEXT_BACK_TO_MAIN_MENU);
      return;
    default:
      break;
  }
  forget_dictionary(state);
  state.input_mode = INPUT_FILE;
  for (;;) {
    console.print(TEXT_ENTER_NAME);
    NameStatus status = read_file_name(console, state.input_name);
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
        state.input_mode = INPUT_NONE;
        return;
      case NAME_VALID:
        // The file is only proven here; each command opens it again by name.
        if (session.host.open_file(state.input_name) != nullptr) {
          console.print(TEXT_INPUT_OPENED);
          return;
        }
        console.print(TEXT_OPEN_FAILED);
        break;
    }
  }
}

void exit_program(Session& session) {
  session.state.quit = true;
  forget_dictionary(session.state);
  session.console.print(TEXT_FAREWELL);
}

std::unique_ptr<TextSource> open_text_source(Session& session) {
  if (session.state.input_mode == INPUT_KEYBOARD) {
    // The rest of the menu reply's line, its line end at least, starts the
    // text. The source is made before the prompt: once the user is asked for a
    // text, nothing may fail before the text is read.
    auto keyboard = std::make_unique<TextSource>(session.console);
    session.console.print(TEXT_ENTER_TEXT);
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
