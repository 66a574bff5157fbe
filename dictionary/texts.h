// What the dictionary commands show and write, letter for letter. What they
// show is marked N_ and translated (po/); what goes into the dictionary file,
// FILE_*, is the same in every language.
#pragma once

#include "language/language.h"

// Building.
inline constexpr char TEXT_NO_MEMORY_DICTIONARY[] = N_("Nqma dostatychno pamet za syzdavane na rechnik\n");
// Bulgarian written in Latin letters, like the other texts here. In the gettext manner of N_, the
// literal is also the key of its translations, so changing even one letter calls for the same
// change in po/.
inline constexpr char TEXT_NO_MEMORY_BUFFER[] = N_("Nqma dostatychno pamet za bufer\n");
inline constexpr char TEXT_NO_MEMORY_COUNTS[] = N_("Nqma dostatychno pamet za masiv za broqchi\n");
inline constexpr char TEXT_NO_MEMORY_BUFFER_GROWTH[] = N_("Nqma dostatychno pamet za realloc na bufera\n");
inline constexpr char TEXT_NO_MEMORY_WORD[] = N_("nqma mqsto za masiv temp\n");
inline constexpr char TEXT_NO_MEMORY_WORDS_GROWTH[] = N_("Nqma dostatychno pamet za novi ukazateli\n");
inline constexpr char TEXT_NO_MEMORY_COUNTS_GROWTH[] = N_("Nqma dostatychno pamet za realloc na masiva s broqchi\n");
inline constexpr char TEXT_ALREADY_BUILT[] = N_("Rechnikyt veche e syzdaden\n");
inline constexpr char TEXT_BUILT[] = N_("Rechnikyt e syzdaden\n");

// Sorting.
inline constexpr char ALPHABETICAL_SORT_MENU[] =
    N_("  Sortirane na rechnika po azbuchen red:\n"
       "1) Sortirane vyv vyzhodqsht red\n"
       "2) Sortirane v nizhodqsht red\n"
       "3) Vryshtane kym glavnoto menu\n");
// The adjacent literals join into one string, so the menu is translated as a whole. A translation
// has to keep the numbers with their meanings, since the replies 1 to 3 are the same in every
// language.
inline constexpr char COUNT_SORT_MENU[] =
    N_("  Sortirane na rechnika spored chestotata na sreshtane na dumite:\n"
       "1) Sortirane vyv vyzhodqsht red\n"
       "2) Sortirane v nizhodqsht red\n"
       "3) Vryshtane kym glavnoto menu\n");
inline constexpr char TEXT_SORTED_ALPHA_ASCENDING[] = N_("Rechnikyt e sortiran vyv vyzhodqsht azbuchen red\n");
// The session test expects this straight after reply 2, with the main menu directly behind it.
inline constexpr char TEXT_SORTED_ALPHA_DESCENDING[] = N_("Rechnikyt e sortiran v nizhodqsht azbuchen red\n");
inline constexpr char TEXT_SORTED_COUNT_ASCENDING[] =
    N_("Rechnikyt e sortiran spored chestotata na sreshtane na dumite vyv vyzhodqsht red\n");
inline constexpr char TEXT_SORTED_COUNT_DESCENDING[] =
    N_("Rechnikyt e sortiran spored chestotata na sreshtane na dumite v nizhodqsht red\n");

// Saving.
inline constexpr char TEXT_ENTER_SAVE_NAME[] = N_("Vyvedete ime za zapis na rechnika: ");
inline constexpr char TEXT_SAVE_OPENED[] = N_("USPESHNO otvarqne na faila\n");
inline constexpr char TEXT_SAVED[] = N_("Rechnikyt e zapisan\n");
inline constexpr char FILE_SOURCE_LINE[] = "< %s >\n";
inline constexpr char FILE_KEYBOARD_LABEL[] = "klaviatura";
// A printf format taking an int, a string and an int, in that order: 1, fig and 2 give No.1, a tab
// and three spaces, fig, three spaces and 2.
inline constexpr char FILE_ENTRY_LINE[] = "No.%d\t   %s   %d\n";
inline constexpr char FILE_NO_WORDS[] = "V rechnika ne sa zapisani dumi\n";
// Position ties a line to its order, from 0 for UNSORTED to 4 for COUNT_DESCENDING, so lines must
// not be rearranged apart from SortOrder.
inline constexpr const char* FILE_ORDER_LINES[] = {
    "<nesortiran>\n",                                            // UNSORTED
    "<sortiran po vyzhodqsht azbuchen red>\n",                   // ALPHA_ASCENDING
    "<sortiran po nizhodqsht azbuchen red>\n",                   // ALPHA_DESCENDING
    "<sortiran po broi na sreshtane na dumata vyv vyzhodqsht>\n",  // COUNT_ASCENDING
    "<sortiran po broi na sreshtane na dumata v nizhodqsht>\n",    // COUNT_DESCENDING
};
