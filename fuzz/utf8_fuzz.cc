// The UTF-8 decision and folding on texts that are mostly UTF-8: random bytes
// almost never are, so each input byte picks a character (Latin and Cyrillic
// letters in both cases, Ё, Ѝ and their neighbours, separators, three- and
// four-byte characters, the byte-order mark) and, in some inputs, now and
// then an ill-formed sequence or a raw byte, so that the stray bytes now
// lose and now win against the well-formed sequences. The counts, by both
// loops, are held against a decoder of one code point at a time; the dictionary of the text, as a file (UTF-16 when it starts with
// such a mark) and from the keyboard, against the plain build, which decides
// for the whole text and then folds each word, its ill-formed bytes left as
// they are in a UTF-8 text; and a build whose k-th allocation fails leaves
// nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "io/text_source.h"
#include "dictionaries.h"
#include "dictionary/dictionary.h"
#include "dictionary/utf8.h"
#include "text_stats/class_masks.h"
#include "fake_host.h"
#include "reference.h"
#include "utf8_of.h"

namespace {

const char* const SEPARATORS[16] = {" ", " ", ".", ",", "\n", "\r\n", "!", "?",
                                    ":", ";", "(", ")", "\t", "[", "]", "/"};
const std::uint32_t THREE_BYTES[16] = {0x800,  0x20AC, 0x201E, 0x201C, 0x2013, 0xFEFF, 0xD7FF, 0xE000,
                                       0xFFFD, 0xFFFF, 0xFFF,  0x3042, 0x4E2D, 0x1000, 0x2028, 0xFB01};
const std::uint32_t FOUR_BYTES[4] = {0x10000, 0x1F600, 0x10FFFF, 0x10348};
const char* const ILL_FORMED[16] = {"\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80",
                                    "\xF0\x8F\xBF\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF5",
                                    "\xFF", "\x80", "\xBF", "\xD0", "\xE2\x82", "\xF0\x9F\x98"};

// How often ill-formed sequences and raw bytes come.
enum Spoil { CLEAN, RARELY, OFTEN };

// The text that the input bytes stand for; ill-formed sequences and raw
// bytes as `spoil` says: rarely, only one input byte in 32 gives one.
std::string text_of(const std::uint8_t* data, std::size_t size, Spoil spoil) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned b = data[i];
    const unsigned low = b & 15;
    unsigned kind = b >> 4;
    if (kind >= 14 && (spoil == CLEAN || (spoil == RARELY && low > 0))) {
      kind -= 11;  // Cyrillic capitals and small letters instead
    }
    switch (kind) {
      case 0: text += static_cast<char>('a' + low); break;
      case 1: text += "ABCDEFGHIJKLMZ@["[low]; break;  // capitals, Z and its neighbours
      case 2: text += SEPARATORS[low]; break;
      case 3: text += utf8_of(0x410 + low); break;   // А-П
      case 4: text += utf8_of(0x420 + low); break;   // Р-Я
      case 5: text += utf8_of(0x430 + low); break;   // а-п
      case 6: text += utf8_of(0x440 + low); break;   // р-я
      case 7: text += utf8_of(0x400 + low); break;   // Ѐ, Ё, ..., Ѝ, ..., Џ
      case 8: text += utf8_of(0x450 + low); break;   // ѐ, ё, ..., ѝ, ..., џ
      case 9: text += utf8_of(0x80 + low * 0x75); break;  // Latin-1 to Armenian and beyond
      case 10: text += utf8_of(THREE_BYTES[low]); break;
      case 11: text += utf8_of(FOUR_BYTES[low & 3] + (low >> 2)); break;
      case 12: text += "0123456789xyz`{-"[low]; break;
      case 13:
        if (low < 8) {
          text += "\xEF\xBB\xBF";
        } else if (low < 12) {
          text += '\r';
        } else if (low < 15) {
          text += '\0';
        } else {
          text += '\x1A';  // the end of a file's text, a byte of a keyboard's
        }
        break;
      case 14: text += ILL_FORMED[low]; break;
      default:
        if (i + 1 < size) text += static_cast<char>(data[++i]);
        break;
    }
  }
  return text;
}

// The counts of both loops.
bool counts_agree(const std::string& text) {
  const reference::Utf8Counts expected = reference::utf8_counts(text);
  for (bool vector : {true, false}) {
    enable_vector_loops(vector);
    const Utf8Counts counts = count_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (counts.well_formed != expected.well_formed || counts.ill_formed != expected.ill_formed) return false;
  }
  enable_vector_loops(true);
  return true;
}

bool holds_no_storage(const Dictionary& d) { return d.words == nullptr && d.counts == nullptr && d.size == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Pieces of 1 to 128 bytes, or all at once.
  const std::size_t piece_size = (data[0] & 0x80) != 0 ? std::size_t{1} << 20 : 1 + data[0] % 128;
  const std::size_t block_size = (data[1] & 0x80) != 0 ? TextReader::DEFAULT_BLOCK_SIZE : 1 + data[1] % 100;
  const Spoil spoiled = (data[1] & 3) == 0 ? OFTEN : (data[1] & 3) == 1 ? RARELY : CLEAN;
  const long fail_at = data[2];
  const std::string raw = text_of(data + 3, size - 3, spoiled);

  if (!counts_agree(raw)) std::abort();

  StringOutput screen;

  // The text as a file: 0x1A ends it.
  const std::string file_text = reference::file_text(raw);
  const Entries from_file = reference::dictionary_of(file_text);
  {
    TextSource source(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, piece_size), block_size);
    Dictionary dictionary;
    if (build_dictionary(source, dictionary) != BUILD_DONE) std::abort();
    if (entries_of(dictionary) != from_file) std::abort();
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < dictionary.size; ++i) sum += static_cast<std::uint64_t>(dictionary.counts[i]);
    if (sum != reference::count_words(file_text)) std::abort();
  }

  // The text from the keyboard: 0x1A is a byte like any other.
  {
    ScriptedInput typed({raw}, piece_size);
    Console keyboard(typed, false, screen);
    TextSource source(keyboard);
    Dictionary dictionary;
    if (build_dictionary(source, dictionary) != BUILD_DONE) std::abort();
    if (entries_of(dictionary) != reference::dictionary_of(reference::text_as_read(raw, false))) std::abort();
  }

  // One allocation failing: no dictionary and no leak, or, when the build
  // makes fewer allocations, the same dictionary.
  {
    AllocationBudget budget{fail_at, 0};
    TextSource source(std::make_unique<ScriptedInput>(std::vector<std::string>{raw}, piece_size), block_size);
    Dictionary dictionary;
    const bool built = build_dictionary(source, dictionary, &budget) == BUILD_DONE;
    if (built != (budget.made < fail_at || fail_at == 0)) std::abort();
    if (built ? entries_of(dictionary) != from_file : !holds_no_storage(dictionary)) std::abort();
  }
  return 0;
}
