/*
 * Writes a dictionary's entries in array order as tab-separated lines, CSV or JSON. Each of the
 * three writers puts a buffered writer over the output and returns what its flush reports, so the
 * outcome is known only at the end. The first two leave a word in the encoding it is stored in;
 * JSON turns it into valid UTF-8, reading its bytes by the dictionary's utf8 flag.
 */
#include "dictionary/export_formats.h"

#include <cstring>
#include <string_view>

#include "dictionary/windows_1251.h"
#include "io/writer.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of `word`, or 0
// when its first byte starts none (no overlong forms, no surrogates, nothing
// above U+10FFFF).
std::size_t utf8_sequence_at(const unsigned char* word) {
  const unsigned char lead = word[0];
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 80 80 would be an overlong zero, so after E0 the second byte starts at A0; ED A0 80 would
    // be the surrogate U+D800, so after ED it ends at 9F.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A word ends in its terminator, which is no continuation byte, so the
  // checks stop there.
  if (word[1] < low || word[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (word[i] < 0x80 || word[i] > 0xBF) return 0;
  }
  return length;
}

void write_json_string(BufferedWriter& out, const char* word, bool utf8) {
  static constexpr char HEX[] = "0123456789abcdef";
  out.write("\"");
  const auto* at = reinterpret_cast<const unsigned char*>(word);
  while (*at != 0) {
    const unsigned char byte = *at;
    if (byte == '"' || byte == '\\') {
      const char escaped[2] = {'\\', static_cast<char>(byte)};
      out.write(std::string_view(escaped, 2));
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      const char escaped[6] = {'\\', 'u', '0', '0', HEX[byte >> 4], HEX[byte & 0xF]};
      out.write(std::string_view(escaped, 6));
      ++at;
    } else if (byte < 0x80) {
      out.write(std::string_view(reinterpret_cast<const char*>(at), 1));
      ++at;
    } else {
      char encoded[4];
      std::size_t length = utf8 ? utf8_sequence_at(at) : 0;
      if (length > 0) {
        out.write(std::string_view(reinterpret_cast<const char*>(at), length));
        at += length;
      } else {
        // One byte is replaced and only that one skipped, so the scan takes up again at the next:
        // in UTF-8, E2 82 41 gives U+FFFD twice and then the A.
        out.write(std::string_view(encoded, encode_utf8(utf8 ? 0xFFFD : windows_1251_code_point(byte), encoded)));
        ++at;
      }
    }
  }
  out.write("\"");
}

}  // namespace

bool write_tsv(const Dictionary& dictionary, OutputStream& out) {
  BufferedWriter tsv(out, LINE_ENDS_AS_IS);
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    tsv.write_format("%d\t%s\n", {dictionary.counts[i], dictionary.words[i]});
  }
  return tsv.flush();
}

bool write_csv(const Dictionary& dictionary, OutputStream& out) {
  BufferedWriter csv(out, LINE_ENDS_AS_IS);
  csv.write("word,count\r\n");
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    const char* word = dictionary.words[i];
    // Only a comma, a quote or a line end calls for quoting; a quote inside is doubled, so a"b is
    // written as "a""b".
    if (std::strpbrk(word, ",\"\r\n") == nullptr) {
      csv.write(word);
    } else {
      csv.write("\"");
      for (const char* at = word; *at != '\0'; ++at) csv.write(*at == '"' ? "\"\"" : std::string_view(at, 1));
      csv.write("\"");
    }
    csv.write_format(",%d\r\n", {dictionary.counts[i]});
  }
  return csv.flush();
}

bool write_json(const Dictionary& dictionary, OutputStream& out) {
  BufferedWriter json(out, LINE_ENDS_AS_IS);
  if (dictionary.size == 0) {
    json.write("[]\n");
    return json.flush();
  }
  json.write("[\n");
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    json.write("  {\"word\": ");
    write_json_string(json, dictionary.words[i], dictionary.utf8);
    json.write_format(", \"count\": %d}", {dictionary.counts[i]});
    // JSON allows no comma after the last element.
    json.write(i + 1 < dictionary.size ? ",\n" : "\n");
  }
  json.write("]\n");
  return json.flush();
}
