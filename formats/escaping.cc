/*
 * Turns bytes into text that stays on one line and holds no raw control byte. c_escaped works on
 * whatever it is given, while quoted_for_message leaves a name without control bytes as it is.
 * Both try the one-letter escapes first, since a tab, a CR and an LF are control bytes too and
 * would otherwise come out as numbers.
 */
#include "formats/escaping.h"

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The escape of a byte that has a letter of its own, or 0 for one that has none.
char named_escape(unsigned char byte) {
  switch (byte) {
    case '\t': return 't';
    case '\r': return 'r';
    case '\n': return 'n';
    case '\\': return '\\';
    default: return 0;
  }
}

}  // namespace

bool has_control_byte(std::string_view bytes) {
  for (char c : bytes) {
    if (is_control(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

std::string c_escaped(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (const char letter = named_escape(byte); letter != 0) {
      escaped.append({'\\', letter});
    } else if (is_control(byte)) {
      escaped.append({'\\', 'x', HEX[byte >> 4], HEX[byte & 0xF]});
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string quoted_for_message(std::string_view name) {
  if (!has_control_byte(name)) return std::string(name);
  std::string quoted = "'";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (const char letter = named_escape(byte); letter != 0) {
      quoted.append({'\\', letter});
    } else if (c == '\'') {
      quoted.append("\\'");
    } else if (is_control(byte)) {
      // The byte is split into 2, 3 and 3 bits: 0x1B gives 0, 3 and 3, written \033.
      quoted.append({'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                     static_cast<char>('0' + (byte & 7))});
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string hex_digits(unsigned value, int digits, bool upper) {
  const char* const hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  // Digits are put in front, lowest first, until the value is used up and `digits` is met: 0x430
  // in 4 digits gives 0, 3, 4 and then a leading 0. A value that needs more digits is not cut.
  for (; value != 0 || digits > 0; value >>= 4, --digits) text.insert(text.begin(), hex[value & 0xF]);
  return text;
}
