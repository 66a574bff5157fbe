/*
 * Filters a dictionary in place by a set of folded words. List lines and dictionary words pass
 * through the same fold into UTF-8, so a plain set lookup compares them whatever the dictionary's
 * encoding. Lists must be added before remove_from is called, as it looks only at the words held
 * by then.
 */
#include "stop_words/stop_words.h"

#include <cstdlib>

#include "dictionary/windows_1251.h"
#include "letters/letter_table.h"
#include "letters/utf8_decoding.h"

namespace {
// The lists that come with textan, made into strings by the build from
// stop_words/bg.txt and stop_words/en.txt, which are installed beside the
// program too.
#include TEXTAN_STOP_WORD_LISTS
}  // namespace

const char* built_in_stop_words(std::string_view name) {
  if (name == "bg") return STOP_WORDS_BG;
  if (name == "en") return STOP_WORDS_EN;
  return nullptr;
}

std::string fold_for_stop_words(std::string_view word, bool utf8) {
  std::string folded;
  unsigned char encoded[4];
  const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
  for (std::size_t i = 0; i < word.size();) {
    char32_t code;
    if (utf8) {
      const DecodedCharacter c = decode_utf8(bytes + i, word.size() - i);
      code = c.code;
      i += c.bytes;
    } else {
      code = windows_1251_code_point(bytes[i++]);
    }
    // Codes from STRAY_BYTE up carry a byte that is no part of a character; taking the offset off
    // gives that byte back, unfolded.
    if (code >= STRAY_BYTE) {
      folded += static_cast<char>(code - STRAY_BYTE);
    } else {
      folded.append(reinterpret_cast<const char*>(encoded), put_utf8(simple_lower_case(code), encoded));
    }
  }
  return folded;
}

void StopWords::add_list(std::string_view list) {
  while (!list.empty()) {
    const std::size_t line_end = list.find('\n');
    std::string_view line = list.substr(0, line_end);
    // A last line without a line end leaves an empty view, which ends the loop.
    list = line_end == std::string_view::npos ? std::string_view() : list.substr(line_end + 1);
    // Without a '#', find gives npos and substr keeps the whole line. A line of blanks or a
    // comment alone is skipped below, so the empty word is never listed.
    line = line.substr(0, line.find('#'));
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    words_.insert(fold_for_stop_words(line, true));
  }
}

void StopWords::remove_from(Dictionary& dictionary) const {
  if (words_.empty()) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < dictionary.size; ++i) {
    if (has(fold_for_stop_words(dictionary.words[i], dictionary.utf8))) {
      std::free(dictionary.words[i]);
      continue;
    }
    // `kept` never passes `i`, so moving an entry down overwrites only a slot already handled.
    dictionary.words[kept] = dictionary.words[i];
    dictionary.counts[kept] = dictionary.counts[i];
    ++kept;
  }
  for (std::size_t i = kept; i < dictionary.size; ++i) dictionary.counts[i] = 0;
  dictionary.size = kept;
}
