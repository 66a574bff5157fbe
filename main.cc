// textan: simple analysis of a plain text, from a numbered menu or from the
// command line.
//
// Without arguments the program is the interactive menu. With arguments it
// runs the analyses that they ask for on the files they name and exits; a
// mistyped command line is refused before anything is read, so that it is
// never met by a menu waiting for replies.
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "console/main_loop.h"
#include "host/host.h"
#include "language/language.h"
#include "segmentation/unicode_words.h"

int main(int argc, char** argv) {
  start_language();
  const std::vector<std::string> arguments = program_arguments(argc, argv);
  if (arguments.empty()) return run_main_loop(system_host());
  const Options options = parse_options(arguments);
  if (options.action == ACTION_MENU && options.letters) {
    return run_main_loop(system_host(), options.digits ? WORDS_OF_LETTERS_AND_DIGITS : WORDS_OF_LETTERS);
  }
  // The Windows build has no ICU: the command line says so.
  if (options.action == ACTION_MENU && unicode_available()) {
    return run_main_loop(system_host(), WORDS_AS_A_READER_SEES);
  }
  return run_command_line(system_host(HOST_COMMAND_LINE), options);
}
