// Reading a file name typed at the console, and checking it against the
// DOS-style names the program accepts: an optional drive A: to K:, components
// separated by backslashes, . and .. components, names of letters, digits and
// underscores, and an extension of one to four characters on the last one.
#pragma once

#include <cstddef>

class Console;

/// The size of every file-name buffer: a name of at most 99 characters and its terminator.
constexpr std::size_t NAME_BUFFER_SIZE = 100;

enum NameStatus {
  NAME_INPUT_ENDED = -2,  // the input ended before a line end
  NAME_INVALID = -1,      // the line is not an acceptable name; reading stopped at the first offending byte
  NAME_EMPTY = 0,         // the line was empty or held only blanks and tabs
  NAME_VALID = 1,         // the buffer holds the name, terminated
};

/// The name checker, fed one byte of a line at a time (the line end as '\n').
struct NameAutomaton {
  int state = 0;
  int length = 0;               // characters of the current component, or of the extension
  bool has_alnum = false;       // a letter or digit in the extension, or in a component begun with '_'

  /// Takes one byte; returns NAME_VALID, NAME_INVALID or NAME_EMPTY once the
  /// line is judged, and NAME_INPUT_ENDED while it still needs more bytes.
  NameStatus step(unsigned char byte);
};

/// Drops pending console input, then reads one line into `name` and judges it.
/// Never stores beyond the NAME_BUFFER_SIZE bytes of `name`; an acceptable name
/// that does not fit there is NAME_INVALID.
NameStatus read_file_name(Console& console, char (&name)[NAME_BUFFER_SIZE]);
