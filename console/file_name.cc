#include "console/file_name.h"

#include "console/console.h"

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
constexpr NameStatus GO_ON = NAME_INPUT_ENDED;  // not judged yet

bool is_alnum(CharClass k) { return k == LOW_DRIVE || k == HIGH_LETTER || k == DIGIT; }

}  // namespace

NameStatus NameAutomaton::step(unsigned char byte) {
  const CharClass k = classify(byte);
  auto go = [this](int next) {
    state = next;
    return GO_ON;
  };
  // The first character of a component, after a backslash or a drive.
  auto begin_component = [&]() {
    if (is_alnum(k)) {
      length = 1;
      return go(2);
    }
    if (k == US) {
      has_alnum = false;
      length = 1;
      return go(8);
    }
    if (k == DOT) return go(3);
    return NAME_INVALID;
  };

  switch (state) {
    case 0:  // start of the line
      switch (k) {
        case NL: return NAME_EMPTY;
        case BLANK: return go(9);
        case LOW_DRIVE: ++length; return go(1);
        case HIGH_LETTER:
        case DIGIT: ++length; return go(2);
        case US: has_alnum = false; length = 1; return go(8);
        case DOT: length = 0; return go(3);
        case BS: length = 0; return go(4);
        default: return NAME_INVALID;
      }
    case 1:  // one letter a-k: a drive, or the start of a name
      switch (k) {
        case NL: return NAME_VALID;
        case LOW_DRIVE:
        case HIGH_LETTER:
        case DIGIT:
        case US: ++length; return go(2);
        case DOT: length = 0; return go(7);
        case BS: length = 0; return go(4);
        case COLON: length = 0; return go(6);
        default: return NAME_INVALID;
      }
    case 2:  // inside a name
      if (k == BS) {
        length = 0;
        return go(4);
      }
      if (length > MAX_NAME_LENGTH) {
        // Too long for the last component; only a backslash can still save it.
        return (is_alnum(k) || k == US) ? GO_ON : NAME_INVALID;
      }
      switch (k) {
        case NL: return NAME_VALID;
        case LOW_DRIVE:
        case HIGH_LETTER:
        case DIGIT:
        case US: ++length; return GO_ON;
        case DOT: has_alnum = false; length = 0; return go(7);
        default: return NAME_INVALID;
      }
    case 3:  // a component that began with a dot
      if (k == DOT) return go(5);
      if (k == BS) {
        length = 0;
        return go(4);
      }
      return NAME_INVALID;
    case 4:  // just after a backslash
      return begin_component();
    case 5:  // after two dots
      if (k == BS) {
        length = 0;
        return go(4);
      }
      return NAME_INVALID;
    case 6:  // after a drive letter and its colon
      if (k == BS) {
        length = 0;
        return go(4);
      }
      return begin_component();
    case 7:  // inside an extension
      if (k == NL) return (has_alnum && length <= MAX_EXTENSION_LENGTH) ? NAME_VALID : NAME_INVALID;
      if (is_alnum(k)) {
        ++length;
        has_alnum = true;
        return GO_ON;
      }
      if (k == US) {
        ++length;
        return GO_ON;
      }
      return NAME_INVALID;
    case 8:  // a component begun with underscores
      if (k == BS) {
        if (!has_alnum) return NAME_INVALID;
        length = 0;
        return go(4);
      }
      if (length > MAX_NAME_LENGTH) {
        if (is_alnum(k)) has_alnum = true;
        return (is_alnum(k) || k == US) ? GO_ON : NAME_INVALID;
      }
      if (is_alnum(k)) {
        ++length;
        has_alnum = true;
        return go(2);
      }
      if (k == US) {
        ++length;
        return GO_ON;
      }
      return NAME_INVALID;
    default:  // 9: only blanks so far
      if (k == NL) return NAME_EMPTY;
      return k == BLANK ? GO_ON : NAME_INVALID;
  }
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
    if (status == GO_ON) continue;
    name[stored] = '\0';
    return status == NAME_VALID && overflowed ? NAME_INVALID : status;
  }
}
