#include "language/language.h"

#include <climits>
#include <clocale>

#if TEXTAN_GETTEXT
#include <iconv.h>
#include <langinfo.h>
#include <libintl.h>

#include <clocale>
#include <cstring>
#include <string>

#include "host/host.h"

namespace {

constexpr char TEXT_DOMAIN[] = "textan";

// Set once the catalogues are bound and the locale is one that translates.
bool translating = false;

// Where the catalogues lie for the program as it runs now: beside an installed
// program, whatever its prefix; in the build tree beside the program built
// there; else where the build would install them.
std::string catalogue_directory() {
  const std::string directory = program_directory();
  if (!directory.empty()) {
    for (const char* below : {"../share/locale", "locale"}) {
      if (is_directory(directory + below)) return directory + below;
    }
  }
  return TEXTAN_LOCALEDIR;
}

// The C locales speak the program's own texts: POSIX fixes what the C locale
// prints, and C.UTF-8 is its twin. So does a locale whose character set is
// ASCII, in which the transliterated texts are the only readable rendering.
bool speaks_as_written(const char* messages_locale, const char* codeset) {
  return std::strcmp(messages_locale, "C") == 0 || std::strcmp(messages_locale, "POSIX") == 0 ||
         std::strncmp(messages_locale, "C.", 2) == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
         std::strcmp(codeset, "ASCII") == 0;
}

// True when the locale's character set holds the Cyrillic letters of the
// Bulgarian catalogue, its only one. In any other (ISO-8859-1, say) gettext
// would show each of them as "?", and the transliterated texts are the only
// readable rendering.
bool shows_cyrillic(const char* codeset) {
  iconv_t converter = ::iconv_open(codeset, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char letters[] = "\xd0\x90\xd1\x8f";  // А, я: the first and the last letter of the alphabet
  char* in = letters;
  std::size_t in_left = sizeof letters - 1;
  char converted[16];
  char* out = converted;
  std::size_t out_left = sizeof converted;
  const std::size_t result = ::iconv(converter, &in, &in_left, &out, &out_left);
  ::iconv_close(converter);
  return result == 0 && in_left == 0;
}

}  // namespace

void start_language() {
  if (std::setlocale(LC_ALL, "") == nullptr) return;
  const char* messages_locale = std::setlocale(LC_MESSAGES, nullptr);
  const char* codeset = ::nl_langinfo(CODESET);
  if (messages_locale == nullptr || codeset == nullptr || speaks_as_written(messages_locale, codeset) ||
      !shows_cyrillic(codeset)) {
    return;
  }
  if (::bindtextdomain(TEXT_DOMAIN, catalogue_directory().c_str()) == nullptr) return;
  if (::bind_textdomain_codeset(TEXT_DOMAIN, codeset) == nullptr) return;
  ::textdomain(TEXT_DOMAIN);
  translating = true;
}

// An empty message id would find the catalogue's header.
const char* translated(const char* message) {
  if (!translating || *message == '\0') return message;
  return ::dgettext(TEXT_DOMAIN, message);
}

std::string_view translated(std::string_view message) {
  if (!translating || message.empty()) return message;
  // The texts shown are short; a copy on the stack ends them in a zero byte
  // without asking for memory, which may be what ran out.
  char small[1024];
  std::string large;
  const char* key = small;
  if (message.size() < sizeof small) {
    std::memcpy(small, message.data(), message.size());
    small[message.size()] = '\0';
  } else {
    large.assign(message);
    key = large.c_str();
  }
  const char* text = ::dgettext(TEXT_DOMAIN, key);
  return text == key ? message : std::string_view(text);
}

#else

// Without gettext (the Windows build) every text is shown as written.
void start_language() {}
const char* translated(const char* message) { return message; }
std::string_view translated(std::string_view message) { return message; }

#endif

namespace {

// A mark of a locale whose character set is not UTF-8 is one byte of that
// set; for a digit group that is its no-break space, which UTF-8 writes so.
std::string utf8_mark(const char* mark, const char* fallback) {
  if (mark == nullptr || *mark == '\0') return fallback;
  const std::string text = mark;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return text.size() == 1 ? "\u00A0" : text;
  }
  return text;
}

}  // namespace

NumberMarks number_marks() {
  NumberMarks marks;
  const std::lconv* conventions = std::localeconv();
  if (conventions == nullptr) return marks;
  marks.decimal = utf8_mark(conventions->decimal_point, ".");
  marks.group = utf8_mark(conventions->thousands_sep, "");
  const char* grouping = conventions->grouping;
  // Some locales group the digits of an amount of money and leave a plain
  // number's separator empty, as glibc's Bulgarian does, though the language
  // writes every long number in groups: theirs is taken then.
  if (marks.group.empty() && marks.decimal != ".") {
    marks.group = utf8_mark(conventions->mon_thousands_sep, "");
    grouping = conventions->mon_grouping;
  }
  if (!marks.group.empty() && grouping != nullptr && grouping[0] > 0 && grouping[0] < CHAR_MAX) {
    marks.group_size = static_cast<unsigned>(grouping[0]);
  }
  return marks;
}
