#include "console/main_loop.h"

#include <new>

#include "console/commands.h"
#include "console/menus.h"
#include "console/texts.h"
#include "language/language.h"

namespace {

bool choose_input(Session& session);
void exit_program(Session& session);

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

// Commands with a submenu return false when no reply to it can ever come;
// the program then ends as command 9 ends it.
void carry_out(int command, Session& session) {
  bool replied = true;
  switch (command) {
    case 1: replied = choose_input(session); break;            // Izbor na vhod
    case 2: run_character_report(session); break;              // Broene simvoli
    case 3: run_word_count(session); break;                    // Broene dumi
    case 4: run_sentence_count(session); break;                // Broene izrecheniq
    case 5: run_dictionary_build(session); break;              // Syzdavane na dinamichen rechnik
    case 6: run_dictionary_save(session); break;               // Zapisvane na rechnika v fail
    case 7: replied = run_alphabetical_sort(session); break;   // Sortirane ... po azbuchen red
    case 8: replied = run_count_sort(session); break;          // Sortirane ... spored chestotata
    default: replied = false; break;                           // Izhod
  }
  if (!replied) exit_program(session);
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

// Command 1: the choice of the text source. For a file, the name is asked
// for until one opens; the file is only proven here, and each command opens
// it again by name.
bool choose_input(Session& session) {
  Console& console = session.console;
  ProgramState& state = session.state;
  switch (read_menu_reply(console, INPUT_MENU, 3)) {
    case 0:
      return false;
    case 1:
      forget_dictionary(state);
      state.input_mode = INPUT_KEYBOARD;
      return true;
    case 3:
      state.input_mode = INPUT_NONE;
      console.print(TEXT_BACK_TO_MAIN_MENU);
      return true;
    default:
      break;
  }
  forget_dictionary(state);
  state.input_mode = INPUT_FILE;
  Host& host = session.host;
  auto opens = [&host](const char* name) { return host.open_file(name) != nullptr; };
  if (ask_for_file_name(console, TEXT_ENTER_NAME, state.input_name, opens)) {
    console.print(TEXT_INPUT_OPENED);
  } else {
    state.input_mode = INPUT_NONE;
  }
  return true;
}

// Command 9, and the end of the program whenever no reply can come.
void exit_program(Session& session) {
  session.state.quit = true;
  forget_dictionary(session.state);
  session.console.print(TEXT_FAREWELL);
}

}  // namespace

int run_main_loop(Host& host, WordRule word_rule) {
  try {
    Console console(host.console_input(), host.console_is_terminal(), host.console_output());
    Session session(host, console);
    session.state.word_rule = word_rule;
    return run_session(session);
  } catch (const std::bad_alloc&) {
    // Not even the console's buffer could be had.
    std::string_view message = translated(std::string_view(TEXT_NO_MEMORY_BUFFER));
    host.console_output().write(message.data(), message.size());
    return 1;
  }
}

int run_session(Session& session) {
  while (!session.state.quit) {
    int command = read_menu_reply(session.console, MAIN_MENU, 9);
    // With no reply to come, the program ends as command 9 ends it.
    run_command(command == 0 ? 9 : command, session);
  }
  session.console.flush();
  return session.console.output_failed() ? 1 : 0;
}
