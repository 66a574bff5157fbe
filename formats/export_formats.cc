#include "formats/export_formats.h"

#include <cstring>
#include <string>
#include <string_view>

#include "dictionary/utf8.h"
#include "dictionary/windows_1251.h"
#include "formats/escaping.h"
#include "io/writer.h"

void write_json_string(BufferedWriter& out, std::string_view text, bool utf8) {
  static constexpr char HEX[] = "0123456789abcdef";
  out.write("\"");
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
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
      std::size_t length = utf8 ? well_formed_length(at, static_cast<std::size_t>(end - at)) : 0;
      if (length > 0) {
        out.write(std::string_view(reinterpret_cast<const char*>(at), length));
        at += length;
      } else {
        out.write(std::string_view(encoded, encode_utf8(utf8 ? 0xFFFD : windows_1251_code_point(byte), encoded)));
        ++at;
      }
    }
  }
  out.write("\"");
}

bool write_tsv(const Dictionary& dictionary, OutputStream& out) {
  BufferedWriter tsv(out, LINE_ENDS_AS_IS);
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    std::string_view word = dictionary.words[i];
    std::string escaped;
    if (has_control_byte(word) || word.find('\\') != std::string_view::npos) word = escaped = c_escaped(word);
    tsv.write_format("%d\t%s\n", {dictionary.counts[i], word});
  }
  return tsv.flush();
}

bool write_csv(const Dictionary& dictionary, OutputStream& out, const char* key) {
  BufferedWriter csv(out, LINE_ENDS_AS_IS);
  csv.write(key);
  csv.write(",count\r\n");
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    const char* word = dictionary.words[i];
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

bool write_json(const Dictionary& dictionary, OutputStream& out, const char* key) {
  BufferedWriter json(out, LINE_ENDS_AS_IS);
  if (dictionary.size == 0) {
    json.write("[]\n");
    return json.flush();
  }
  json.write("[\n");
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    json.write("  {\"");
    json.write(key);
    json.write("\": ");
    write_json_string(json, dictionary.words[i], dictionary.utf8);
    json.write_format(", \"count\": %d}", {dictionary.counts[i]});
    json.write(i + 1 < dictionary.size ? ",\n" : "\n");
  }
  json.write("]\n");
  return json.flush();
}
