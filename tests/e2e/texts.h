// What a user of textan sees, written out here independently of the program's
// own sources, so that a changed letter in the program fails these tests.
#pragma once

#include <string>
#include <vector>

namespace text {

// The leading line end is part of the screen and counts in every expectation, since whole outputs
// are compared as one string. A reply out of range brings this menu back with no message before
// it.
inline const std::string MAIN_MENU =
    "\nIzberete:\n"
    "1) Izbor na vhod\n"
    "2) Broene simvoli\n"
    "3) Broene dumi\n"
    "4) Broene izrecheniq\n"
    "5) Syzdavane na dinamichen rechnik\n"
    "6) Zapisvane na rechnika v fail\n"
    "7) Sortirane na rechnika po azbuchen red\n"
    "8) Sortirane na rechnika spored chestotata na sreshtane na dumite\n"
    "9) Izhod\n";

// Reply 3 answers with BACK_TO_MAIN_MENU and leaves no input chosen, even if a file was chosen
// earlier.
inline const std::string INPUT_MENU =
    "\nIzberete vhod:\n"
    "1) Chetene ot klaviatura\n"
    "2) Chetene ot fail\n"
    "3) Vryshtane kym glavnoto menu\n";

// Begins with two spaces and no line end, unlike MAIN_MENU and INPUT_MENU, so the heading follows
// directly on whatever was shown before.
inline const std::string ALPHA_MENU =
    "  Sortirane na rechnika po azbuchen red:\n"
    "1) Sortirane vyv vyzhodqsht red\n"
    "2) Sortirane v nizhodqsht red\n"
    "3) Vryshtane kym glavnoto menu\n";

inline const std::string COUNT_MENU =
    "  Sortirane na rechnika spored chestotata na sreshtane na dumite:\n"
    "1) Sortirane vyv vyzhodqsht red\n"
    "2) Sortirane v nizhodqsht red\n"
    "3) Vryshtane kym glavnoto menu\n";

// Shown both on reply 9 and when the input ends at a menu.
inline const std::string FAREWELL = "\nBlagodarq, che polzvahte nashata programa. Priqten den.\n\n";

// Choosing the input.
inline const std::string ENTER_NAME = "Vyvedete ime: ";
inline const std::string INPUT_OPENED = "Uspeshno otvarqne na fila\n";
// Answers a line that is empty or holds only spaces and tabs; ENTER_NAME then follows.
inline const std::string EMPTY_NAME = "Prazen string\n\n";
// Also covers length: a path of 99 characters fits, one of 100 gets this answer even if the file
// exists.
inline const std::string INVALID_NAME = "Nevalidno ime na fail\n\n";
// Used in two places: after a typed name that does not open, where ENTER_NAME follows, and after a
// command whose chosen file has since gone, where the session returns to the main menu.
inline const std::string OPEN_FAILED = "Neuspeshno otvarqne na faila\n";
inline const std::string NO_NAME = "Ne e vyvedeno ime za vhodqsht fail.Vryshtane kym osnovnoto menu\n";
inline const std::string BACK_TO_MAIN_MENU = "Vryshtane kym glavnoto menu\n";
inline const std::string NO_INPUT = "Ne ste izbrali vhod\n";

// The text commands.
inline const std::string ENTER_TEXT = "Vyvedete tekst:\n";
inline const std::string READ_ERROR = "Greshka pri chetene na faila\n";
inline const std::string WRITE_ERROR = "Greshka pri zapisa na faila\n";
// --unicode, when ICU fails.
inline const std::string ICU_FAILED = "Pravilata na Unicode (ICU) ne mozhaha da se prilozhat kym teksta\n";

// The dictionary.
inline const std::string NO_DICTIONARY = "Ne e syzdaden rechnik\n";
inline const std::string BUILT = "Rechnikyt e syzdaden\n";
inline const std::string ALREADY_BUILT = "Rechnikyt veche e syzdaden\n";
// A build that runs out of memory, at each of its steps.
inline const std::string NO_MEMORY_FOR_DICTIONARY = "Nqma dostatychno pamet za syzdavane na rechnik\n";
inline const std::string NO_MEMORY_FOR_BUFFER = "Nqma dostatychno pamet za bufer\n";
inline const std::string NO_MEMORY_FOR_COUNTS = "Nqma dostatychno pamet za masiv za broqchi\n";
inline const std::string NO_MEMORY_TO_GROW_BUFFER = "Nqma dostatychno pamet za realloc na bufera\n";
inline const std::string NO_MEMORY_FOR_WORD = "nqma mqsto za masiv temp\n";
inline const std::string NO_MEMORY_TO_GROW_WORDS = "Nqma dostatychno pamet za novi ukazateli\n";
inline const std::string NO_MEMORY_TO_GROW_COUNTS = "Nqma dostatychno pamet za realloc na masiva s broqchi\n";
// Copies the strings above, which must stay defined before it: initialisation runs in order of
// definition, and an earlier place would read strings not yet constructed. A new message of this
// kind joins the list only if it is named here.
inline const std::vector<std::string> BUILD_FAILURES = {
    NO_MEMORY_FOR_DICTIONARY, NO_MEMORY_FOR_BUFFER,    NO_MEMORY_FOR_COUNTS,     NO_MEMORY_TO_GROW_BUFFER,
    NO_MEMORY_FOR_WORD,       NO_MEMORY_TO_GROW_WORDS, NO_MEMORY_TO_GROW_COUNTS,
};
inline const std::string SORTED_ALPHA_ASCENDING = "Rechnikyt e sortiran vyv vyzhodqsht azbuchen red\n";
inline const std::string SORTED_ALPHA_DESCENDING = "Rechnikyt e sortiran v nizhodqsht azbuchen red\n";
inline const std::string SORTED_COUNT_ASCENDING =
    "Rechnikyt e sortiran spored chestotata na sreshtane na dumite vyv vyzhodqsht red\n";
inline const std::string SORTED_COUNT_DESCENDING =
    "Rechnikyt e sortiran spored chestotata na sreshtane na dumite v nizhodqsht red\n";
inline const std::string ENTER_SAVE_NAME = "Vyvedete ime za zapis na rechnika: ";
inline const std::string SAVE_OPENED = "USPESHNO otvarqne na faila\n";
inline const std::string SAVED = "Rechnikyt e zapisan\n";

// The screen from the start up to a chosen input file, and up to a chosen keyboard.
inline const std::string FILE_CHOSEN = MAIN_MENU + INPUT_MENU + ENTER_NAME + INPUT_OPENED;
// Stops at the menu because choosing the keyboard shows no confirmation; ENTER_TEXT comes later,
// when a command reads the text.
inline const std::string KEYBOARD_CHOSEN = MAIN_MENU + INPUT_MENU;

}  // namespace text
