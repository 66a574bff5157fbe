// textan: simple analysis of a plain text, from a numbered menu.
//
// The program is interactive and takes no arguments; it answers only the two
// options every command of its platform answers, --help and --version, and
// refuses anything else before the menu starts, so that a mistyped command
// line is not met by a menu waiting for replies.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/main_loop.h"
#include "host/host.h"
#include "language/language.h"

namespace {

constexpr std::string_view USAGE = N_(
    "Usage: textan [--help | --version]\n"
    "\n"
    "textan analyses a plain text: how often each byte value occurs, how many\n"
    "words and sentences it has, and a dictionary of its words with their\n"
    "counts. It is interactive: started without arguments, it shows a numbered\n"
    "menu in Bulgarian, written in Latin letters, and reads the replies, the\n"
    "file names and the texts from standard input. It takes no other argument.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man textan (in the source tree: man ./textan.1).\n");

constexpr std::string_view VERSION = "textan " TEXTAN_VERSION "\n";

constexpr int EXIT_WRITE_FAILED = 1;
constexpr int EXIT_BAD_ARGUMENT = 2;

// Shows `text` on standard output; returns the exit status.
int show(std::string_view text) {
  OutputStream& out = system_host().console_output();
  return out.write(text.data(), text.size()) ? 0 : EXIT_WRITE_FAILED;
}

// Answers the command line when it holds arguments; every one must be --help
// or --version, and the first of them is answered.
int answer_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
      std::fprintf(stderr, translated(N_("textan: unknown argument '%s'; try 'textan --help'\n")), argv[i]);
      return EXIT_BAD_ARGUMENT;
    }
  }
  return show(std::strcmp(argv[1], "--help") == 0 ? translated(USAGE) : VERSION);
}

}  // namespace

int main(int argc, char** argv) {
  start_language();
  if (argc > 1) return answer_arguments(argc, argv);
  return run_main_loop(system_host());
}
