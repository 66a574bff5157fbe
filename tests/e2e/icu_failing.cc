// Preloaded into the program to make ICU refuse every UTF-8 text it is asked
// to open, as ICU may fail for reasons of its own. The header gives the
// function the name of this ICU's version, as the program calls it.
#include <unicode/utext.h>

U_CAPI UText* U_EXPORT2 utext_openUTF8(UText*, const char*, int64_t, UErrorCode* status) {
  *status = U_INTERNAL_PROGRAM_ERROR;
  return nullptr;
}
