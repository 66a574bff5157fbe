// What the console dialogue shows, letter for letter; each text marked N_ is
// shown in the user's language where po/ has a translation for it.
#pragma once

#include "language/language.h"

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

inline constexpr char INPUT_MENU[] =
    N_("\nIzberete vhod:\n"
       "1) Chetene ot klaviatura\n"
       "2) Chetene ot fail\n"
       "3) Vryshtane kym glavnoto menu\n");

inline constexpr char TEXT_ENTER_NAME[] = N_("Vyvedete ime: ");
inline constexpr char TEXT_ENTER_TEXT[] = N_("Vyvedete tekst:\n");
inline constexpr char TEXT_EMPTY_NAME[] = N_("Prazen string\n\n");
inline constexpr char TEXT_INVALID_NAME[] = N_("Nevalidno ime na fail\n\n");
inline constexpr char TEXT_NO_NAME[] = N_("Ne e vyvedeno ime za vhodqsht fail.Vryshtane kym osnovnoto menu\n");
inline constexpr char TEXT_OPEN_FAILED[] = N_("Neuspeshno otvarqne na faila\n");
inline constexpr char TEXT_INPUT_OPENED[] = N_("Uspeshno otvarqne na fila\n");
inline constexpr char TEXT_BACK_TO_MAIN_MENU[] = N_("Vryshtane kym glavnoto menu\n");
inline constexpr char TEXT_NO_INPUT[] = N_("Ne ste izbrali vhod\n");
inline constexpr char TEXT_NO_DICTIONARY[] = N_("Ne e syzdaden rechnik\n");
inline constexpr char TEXT_READ_ERROR[] = N_("Greshka pri chetene na faila\n");
inline constexpr char TEXT_WRITE_ERROR[] = N_("Greshka pri zapisa na faila\n");
inline constexpr char TEXT_FAREWELL[] = N_("\nBlagodarq, che polzvahte nashata programa. Priqten den.\n\n");
