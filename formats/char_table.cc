/*
 * Writes character counts as TSV, CSV or JSON. A stray byte arrives as a code offset by
 * STRAY_BYTE, so the helpers test for it before treating a code as a character. TSV and CSV share
 * one visible spelling, while JSON has its own escaping.
 */
#include "formats/char_table.h"

#include <string>
#include <string_view>

#include "formats/escaping.h"
#include "formats/json_array.h"
#include "io/writer.h"
#include "letters/utf8_decoding.h"

namespace {

bool is_stray(char32_t code) { return code >= STRAY_BYTE; }

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// U+0430, or the stray byte as \xE9.
std::string code_name(char32_t code) {
  // For STRAY_BYTE + 0xE9 the subtraction leaves 0xE9, written as two digits after \x.
  if (is_stray(code)) return "\\x" + hex_digits(static_cast<unsigned>(code - STRAY_BYTE), 2, true);
  return "U+" + hex_digits(static_cast<unsigned>(code), 4, true);
}

std::string utf8_of(char32_t code) {
  unsigned char bytes[4];
  return std::string(reinterpret_cast<const char*>(bytes), put_utf8(code, bytes));
}

// What a reader of a table sees of the character.
std::string shown(char32_t code) {
  if (is_stray(code) || is_control(code) || code == ' ') return code_name(code);
  return utf8_of(code);
}

std::string json_string_of(char32_t code) {
  // JSON has no \x escape, so the backslash must be doubled: substr(1) drops the single one from
  // code_name, and \xE9 becomes "\\xE9" in the file.
  if (is_stray(code)) return "\"" + std::string("\\\\") + code_name(code).substr(1) + "\"";
  if (code == '"' || code == '\\') return std::string("\"\\") + static_cast<char>(code) + "\"";
  // JSON demands escapes below 0x20; 0x7F is escaped as well, while 0x80 to 0x9F go out as UTF-8.
  if (code < 0x20 || code == 0x7F) {
    return "\"\\u" + hex_digits(static_cast<unsigned>(code), 4, false) + "\"";
  }
  return "\"" + utf8_of(code) + "\"";
}

}  // namespace

bool write_characters_tsv(const std::vector<CharCount>& characters, OutputStream& out) {
  BufferedWriter tsv(out, LINE_ENDS_AS_IS);
  for (const CharCount& c : characters) tsv.write_format("%d\t%s\n", {c.count, std::string_view(shown(c.code))});
  return tsv.flush();
}

bool write_characters_csv(const std::vector<CharCount>& characters, OutputStream& out) {
  BufferedWriter csv(out, LINE_ENDS_AS_IS);
  csv.write("char,code,count\r\n");
  for (const CharCount& c : characters) {
    std::string cell = shown(c.code);
    // Line ends need no quoting here, since shown() has already turned them into codes. A quote is
    // doubled inside its quotes, which makes four.
    if (c.code == ',') cell = "\",\"";
    if (c.code == '"') cell = "\"\"\"\"";
    const std::string code = is_stray(c.code) ? std::string() : code_name(c.code);
    csv.write_format("%s,%s,%d\r\n", {std::string_view(cell), std::string_view(code), c.count});
  }
  return csv.flush();
}

bool write_characters_json(const std::vector<CharCount>& characters, OutputStream& out) {
  return write_json_array(out, characters.size(), [&](BufferedWriter& json, std::size_t i) {
    const CharCount& c = characters[i];
    const std::string code = is_stray(c.code) ? "null" : "\"" + code_name(c.code) + "\"";
    json.write_format("\"char\": %s, \"code\": %s, \"count\": %d",
                      {std::string_view(json_string_of(c.code)), std::string_view(code), c.count});
  });
}
