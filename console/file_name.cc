#include "console/file_name.h"

#include "console/console.h"
#include "console/texts.h"

namespace {

enum CharClass { NL, BLANK, LOW_DRIVE, HIGH_LETTER, DIGIT, US, DOT, BS, COLON, OTHER };

CharClass classify(unsigned char c) {
  if (c == '\n') return NL;
  if (c == ' ' || c == '\t') return BLANK;
  if ((c >= 'a' && c <= 'k') || (c >= 'A' && c <= 'K')) return LOW_DRIVE;
  if ((c >= 'l' && c <= 'z') || (c >= 'L' && c <= 'Z')) return HIGH_LETTER;
  if (c >= '0' && c <= '9') return DIGIT;
  if (c == '_') return US;
  if (c == '.') return DOT;
  if (c == '\\') return BS;
  if (c == ':') return COLON;
  return OTHER;
}

constexpr int MAX_NAME_LENGTH = 15;       // of the last component, before its line end or dot
constexpr int MAX_EXTENSION_LENGTH = 4;

// Where the checker stands in the line.
enum NameState {
  AT_LINE_START = 0,
  AFTER_DRIVE_LETTER = 1,     // one letter a-k: a drive, or the start of a name
  IN_NAME = 2,
  AFTER_DOT = 3,              // a component that began with a dot
  AFTER_BACKSLASH = 4,
  AFTER_TWO_DOTS = 5,
  AFTER_COLON = 6,            // after a drive letter and its colon
  IN_EXTENSION = 7,
  IN_UNDERSCORES = 8,         // a component begun with underscores
  IN_BLANKS = 9,              // only blanks so far
};

// The name checker, fed one byte of a line at a time (the line end as '\n').
struct NameAutomaton {
  NameState state = AT_LINE_START;
  int length = 0;               // characters of the current component, or of the extension
  bool has_alnum = false;       // a letter or digit in the extension, or in a component begun with '_'

  // Takes one byte; returns NAME_VALID, NAME_INVALID or NAME_EMPTY once the
  // line is judged, and NAME_UNDECIDED while it still needs more bytes.
  NameStatus step(unsigned char byte);
};

bool is_alnum(CharClass k) { return k == LOW_DRIVE || k == HIGH_LETTER || k == DIGIT; }

}  // namespace

NameStatus NameAutomaton::step(unsigned char byte) {
  const CharClass k = classify(byte);
  auto go = [this](NameState next) {
    state = next;
    return NAME_UNDECIDED;
  };
  // The first character of a component, after a backslash or a drive.
  auto begin_component = [&]() {
    if (is_alnum(k)) {
      length = 1;
      return go(IN_NAME);
    }
    if (k == US) {
      has_alnum = false;
      length = 1;
      return go(IN_UNDERSCORES);
    }
    if (k == DOT) return go(AFTER_DOT);
    return NAME_INVALID;
  };

  switch (state) {
    case AT_LINE_START:
      switch (k) {
        case NL: return NAME_EMPTY;
        case BLANK: return go(IN_BLANKS);
        case LOW_DRIVE: ++length; return go(AFTER_DRIVE_LETTER);
        case HIGH_LETTER:
        case DIGIT: ++length; return go(IN_NAME);
        case US: has_alnum = false; length = 1; return go(IN_UNDERSCORES);
        case DOT: length = 0; return go(AFTER_DOT);
        case BS: length = 0; return go(AFTER_BACKSLASH);
        default: return NAME_INVALID;
      }
    case AFTER_DRIVE_LETTER:
      switch (k) {
        case NL: return NAME_VALID;
        case LOW_DRIVE:
        case HIGH_LETTER:
        case DIGIT:
        case US: ++length; return go(IN_NAME);
        case DOT: length = 0; return go(IN_EXTENSION);
        case BS: length = 0; return go(AFTER_BACKSLASH);
        case COLON: length = 0; return go(AFTER_COLON);
        default: return NAME_INVALID;
      }
    case IN_NAME:
      if (k == BS) {
        length = 0;
        return go(AFTER_BACKSLASH);
      }
      if (length > MAX_NAME_LENGTH) {
        // Too long for the last component; only a backslash can still save it.
        return (is_alnum(k) || k == US) ? NAME_UNDECIDED : NAME_INVALID;
      }
      switch (k) {
        case NL: return NAME_VALID;
        case LOW_DRIVE:
        case HIGH_LETTER:
        case DIGIT:
        case US: ++length; return NAME_UNDECIDED;
        case DOT: has_alnum = false; length = 0; return go(IN_EXTENSION);
        default: return NAME_INVALID;
      }
    case AFTER_DOT:
      if (k == DOT) return go(AFTER_TWO_DOTS);
      if (k == BS) {
        length = 0;
        return go(AFTER_BACKSLASH);
      }
      return NAME_INVALID;
    case AFTER_BACKSLASH:
      return begin_component();
    case AFTER_TWO_DOTS:
      if (k == BS) {
        length = 0;
        return go(AFTER_BACKSLASH);
      }
      return NAME_INVALID;
    case AFTER_COLON:
      if (k == BS) {
        length = 0;
        return go(AFTER_BACKSLASH);
      }
      return begin_component();
    case IN_EXTENSION:
      if (k == NL) return (has_alnum && length <= MAX_EXTENSION_LENGTH) ? NAME_VALID : NAME_INVALID;
      if (is_alnum(k)) {
        ++length;
        has_alnum = true;
        return NAME_UNDECIDED;
      }
      if (k == US) {
        ++length;
        return NAME_UNDECIDED;
      }
      return NAME_INVALID;
    case IN_UNDERSCORES:
      if (k == BS) {
        if (!has_alnum) return NAME_INVALID;
        length = 0;
        return go(AFTER_BACKSLASH);
      }
      if (length > MAX_NAME_LENGTH) {
        if (is_alnum(k)) has_alnum = true;
        return (is_alnum(k) || k == US) ? NAME_UNDECIDED : NAME_INVALID;
      }
      if (is_alnum(k)) {
        ++length;
        has_alnum = true;
        return go(IN_NAME);
      }
      if (k == US) {
        ++length;
        return NAME_UNDECIDED;
      }
      return NAME_INVALID;
    case IN_BLANKS:
      if (k == NL) return NAME_EMPTY;
      return k == BLANK ? NAME_UNDECIDED : NAME_INVALID;
  }
  return NAME_INVALID;
}

NameStatus read_file_name(Console& console, char (&name)[NAME_BUFFER_SIZE]) {
  console.discard_pending_input();
  NameAutomaton automaton;
  std::size_t stored = 0;
  bool overflowed = false;
  for (;;) {
    int c = console.read_byte();
    if (c == END_OF_TEXT) return NAME_INPUT_ENDED;
    if (stored < NAME_BUFFER_SIZE - 1) {
      name[stored++] = c == '\n' ? '\0' : static_cast<char>(c);
    } else if (c != '\n') {
      overflowed = true;
    }
    NameStatus status = automaton.step(static_cast<unsigned char>(c));
    if (status == NAME_UNDECIDED) continue;
    name[stored] = '\0';
    return status == NAME_VALID && overflowed ? NAME_INVALID : status;
  }
}

bool ask_for_file_name(Console& console, std::string_view prompt, char (&name)[NAME_BUFFER_SIZE],
                       const std::function<bool(const char*)>& use_name) {
  for (;;) {
    console.print(prompt);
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
        return false;
      case NAME_VALID:
        if (use_name(name)) return true;
        console.print(TEXT_OPEN_FAILED);
        break;
      case NAME_UNDECIDED:
        break;
    }
  }
}
