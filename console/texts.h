// What the console dialogue shows, letter for letter; each text marked N_ is
// shown in the user's language where po/ has a translation for it.
#pragma once

#include "language/language.h"

// The numbers are the cases of carry_out, and run_session passes 9 as the last valid reply.
// can_run also relies on them: 2 to 8 need an input, 6 to 8 a dictionary. Renumbering an entry
// means changing all three.
inline constexpr char MAIN_MENU[] =
    N_("\nIzberete:\n"
       "1) Izbor na vhod\n"
       "2) Broene simvoli\n"
       "3) Broene dumi\n"
       "4) Broene izrecheniq\n"
       "5) Syzdavane na dinamichen rechnik\n"
       "6) Zapisvane na rechnika v fail\n"
       "7) Sortirane na rechnika po azbuchen red\n"
       "8) Sortirane na rechnika spored chestotata na sreshtane na dumite\n"
       "9) Izhod\n");

// choose_input handles 1 and 3 by case and takes any other reply in range as the file choice, so a
// fourth entry would need its own case as well as a higher limit.
inline constexpr char INPUT_MENU[] =
    N_("\nIzberete vhod:\n"
       "1) Chetene ot klaviatura\n"
       "2) Chetene ot fail\n"
       "3) Vryshtane kym glavnoto menu\n");

inline constexpr char TEXT_ENTER_NAME[] = N_("Vyvedete ime: ");
// Shown only for the keyboard; an input file is read without a prompt.
inline constexpr char TEXT_ENTER_TEXT[] = N_("Vyvedete tekst:\n");
// Also the answer to a line of blanks and tabs. The second line end leaves an empty line before
// the prompt returns.
inline constexpr char TEXT_EMPTY_NAME[] = N_("Prazen string\n\n");
// Also shown for a well-formed name of more than 99 characters, which does not fit the name
// buffer.
inline constexpr char TEXT_INVALID_NAME[] = N_("Nevalidno ime na fail\n\n");
inline constexpr char TEXT_NO_NAME[] = N_("Ne e vyvedeno ime za vhodqsht fail.Vryshtane kym osnovnoto menu\n");
// Has two uses: at a name prompt the question is asked again after it, while a command whose
// chosen file no longer opens gives up.
inline constexpr char TEXT_OPEN_FAILED[] = N_("Neuspeshno otvarqne na faila\n");
inline constexpr char TEXT_INPUT_OPENED[] = N_("Uspeshno otvarqne na fila\n");
// The %d is replaced by the count, as in "Dumite sa 3", so a translation must keep exactly one.
inline constexpr char TEXT_WORDS[] = N_("Dumite sa %d\n");
inline constexpr char TEXT_SENTENCES[] = N_("Izrecheniqta sa %d\n");
inline constexpr char TEXT_BACK_TO_MAIN_MENU[] = N_("Vryshtane kym glavnoto menu\n");
inline constexpr char TEXT_NO_INPUT[] = N_("Ne ste izbrali vhod\n");
// Besides refusing commands 6 to 8, this follows the memory message when command 5 runs out of
// memory and no dictionary is left.
inline constexpr char TEXT_NO_DICTIONARY[] = N_("Ne e syzdaden rechnik\n");
// Shown once the text has ended, when TextSource::failed() tells a read error from the true end.
inline constexpr char TEXT_READ_ERROR[] = N_("Greshka pri chetene na faila\n");
inline constexpr char TEXT_WRITE_ERROR[] = N_("Greshka pri zapisa na faila\n");
// Shown for command 9 and equally when no further reply can come.
inline constexpr char TEXT_FAREWELL[] = N_("\nBlagodarq, che polzvahte nashata programa. Priqten den.\n\n");

// The dictionary: building.
inline constexpr char TEXT_NO_MEMORY_DICTIONARY[] = N_("Nqma dostatychno pamet za syzdavane na rechnik\n");
// run_main_loop writes this straight to the host's output when even the Console could not be made,
// so it has to be usable without one.
inline constexpr char TEXT_NO_MEMORY_BUFFER[] = N_("Nqma dostatychno pamet za bufer\n");
// --unicode: ICU could not segment or fold the text.
inline constexpr char TEXT_ICU_FAILED[] = N_("Pravilata na Unicode (ICU) ne mozhaha da se prilozhat kym teksta\n");
inline constexpr char TEXT_NO_MEMORY_COUNTS[] = N_("Nqma dostatychno pamet za masiv za broqchi\n");
inline constexpr char TEXT_NO_MEMORY_BUFFER_GROWTH[] = N_("Nqma dostatychno pamet za realloc na bufera\n");
inline constexpr char TEXT_NO_MEMORY_WORD[] = N_("nqma mqsto za masiv temp\n");
inline constexpr char TEXT_NO_MEMORY_WORDS_GROWTH[] = N_("Nqma dostatychno pamet za novi ukazateli\n");
inline constexpr char TEXT_NO_MEMORY_COUNTS_GROWTH[] = N_("Nqma dostatychno pamet za realloc na masiva s broqchi\n");
inline constexpr char TEXT_ALREADY_BUILT[] = N_("Rechnikyt veche e syzdaden\n");
inline constexpr char TEXT_BUILT[] = N_("Rechnikyt e syzdaden\n");

// The dictionary: sorting.
inline constexpr char ALPHABETICAL_SORT_MENU[] =
    N_("  Sortirane na rechnika po azbuchen red:\n"
       "1) Sortirane vyv vyzhodqsht red\n"
       "2) Sortirane v nizhodqsht red\n"
       "3) Vryshtane kym glavnoto menu\n");
// Numbered like the alphabetical menu, so 1 is ascending, 2 descending and 3 the way back in both.
inline constexpr char COUNT_SORT_MENU[] =
    N_("  Sortirane na rechnika spored chestotata na sreshtane na dumite:\n"
       "1) Sortirane vyv vyzhodqsht red\n"
       "2) Sortirane v nizhodqsht red\n"
       "3) Vryshtane kym glavnoto menu\n");
inline constexpr char TEXT_SORTED_ALPHA_ASCENDING[] = N_("Rechnikyt e sortiran vyv vyzhodqsht azbuchen red\n");
inline constexpr char TEXT_SORTED_ALPHA_DESCENDING[] = N_("Rechnikyt e sortiran v nizhodqsht azbuchen red\n");
inline constexpr char TEXT_SORTED_COUNT_ASCENDING[] =
    N_("Rechnikyt e sortiran spored chestotata na sreshtane na dumite vyv vyzhodqsht red\n");
inline constexpr char TEXT_SORTED_COUNT_DESCENDING[] =
    N_("Rechnikyt e sortiran spored chestotata na sreshtane na dumite v nizhodqsht red\n");

// The dictionary: saving.
inline constexpr char TEXT_ENTER_SAVE_NAME[] = N_("Vyvedete ime za zapis na rechnika: ");
// Differs in its letters from TEXT_INPUT_OPENED, so merging the two would change what is shown.
inline constexpr char TEXT_SAVE_OPENED[] = N_("USPESHNO otvarqne na faila\n");
inline constexpr char TEXT_SAVED[] = N_("Rechnikyt e zapisan\n");
