// The language of what the program shows on the console, chosen the way every
// GNU program chooses it: from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, through
// gettext and the catalogues of the text domain "textan".
//
// The program's own texts, Bulgarian written in Latin letters, are the
// catalogue's message ids. Wherever no translation applies (the C and POSIX
// locales, C.UTF-8 and the other C.* locales, a locale whose character set
// has no Cyrillic letters, such as ASCII or ISO-8859-1, a locale that cannot
// be set, a language without a catalogue, a build without gettext such as
// the Windows one) every text is shown exactly as written here. Files the program writes are never translated.
#pragma once

#include <string>
#include <string_view>

/// Marks a text shown on the console for xgettext (run with --keyword=N_),
/// which collects it into po/textan.pot. It expands to the text alone, so it
/// may stand where only a string literal may, as in `char MENU[] = N_("...")`.
#define N_(text) text

/// Sets the locale from the environment and binds the text domain "textan" to
/// its catalogues: <directory of the program>/../share/locale when that
/// exists (the program as installed under any prefix, or unpacked from the
/// package), else <directory of the program>/locale (the build tree), else
/// the directory the build was configured to install into. Texts come out in
/// the locale's character set (UTF-8, or Windows-1251 under bg_BG.CP1251).
/// Called once, first thing in main.
void start_language();

/// `message` in the user's language; `message` itself where there is no
/// translation.
const char* translated(const char* message);
/// The same for a text that need not end in a zero byte; returns `message`
/// itself, the same bytes, where there is no translation.
std::string_view translated(std::string_view message);

/// How the user's locale writes a number: its decimal mark, and the mark
/// that groups the digits before it, in groups of `group_size` (0: none),
/// both in UTF-8.
struct NumberMarks {
  std::string decimal = ".";
  std::string group;
  unsigned group_size = 0;
};
NumberMarks number_marks();
