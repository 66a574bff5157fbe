// Reading a file name typed at the console, and checking it against the
// DOS-style names the program accepts: an optional drive A: to K:, components
// separated by backslashes, . and .. components, names of letters, digits and
// underscores, and an extension of one to four characters on the last one.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

class Console;

/// The size of every file-name buffer: a name of at most 99 characters and its terminator.
constexpr std::size_t NAME_BUFFER_SIZE = 100;

enum NameStatus {
  NAME_INPUT_ENDED = -2,  // the input ended before a line end
  NAME_INVALID = -1,      // the line is not an acceptable name; reading stopped at the first offending byte
  NAME_EMPTY = 0,         // the line was empty or held only blanks and tabs
  NAME_VALID = 1,         // the buffer holds the name, terminated
  NAME_UNDECIDED = 2,     // the checker needs more bytes; read_file_name never returns it
};

/// Drops pending console input, then reads one line into `name` and judges it.
/// Never stores beyond the NAME_BUFFER_SIZE bytes of `name`; an acceptable name
/// that does not fit there is NAME_INVALID.
NameStatus read_file_name(Console& console, char (&name)[NAME_BUFFER_SIZE]);

/// Asks with `prompt` for a name until `use_name` takes a valid one (opens or
/// creates its file), answering every other line with its message; returns
/// false, after "no name" is shown, when the input ends first.
bool ask_for_file_name(Console& console, std::string_view prompt, char (&name)[NAME_BUFFER_SIZE],
                       const std::function<bool(const char*)>& use_name);
