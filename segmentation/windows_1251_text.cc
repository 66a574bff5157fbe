// A Windows-1251 text for ICU, which reads a text through a UText, a chunk
// of UTF-16 at a time. Every Windows-1251 byte is one UTF-16 unit, so a
// chunk is its bytes looked up one by one, and the positions ICU reports are
// byte offsets in the text.
#include "segmentation/windows_1251_text.h"

#if defined(TEXTAN_HAVE_ICU)

#include <algorithm>
#include <cstring>

#include "dictionary/windows_1251.h"

namespace {


// Size of the one chunk buffer, in UTF-16 units. open_windows_1251 reserves this much in pExtra,
// and windows_1251_access keeps every chunk within it.
constexpr int32_t CHUNK_UNITS = 1024;

int64_t windows_1251_length(UText* ut) { return ut->a; }

// Makes the chunk cover `index` and tells whether a character lies in the direction asked: at
// `index` going forward, before it going backward. That is why a forward hit needs index <
// chunkNativeLimit and a backward hit index > chunkNativeStart. A position on the edge of two
// chunks therefore loads a different chunk for each direction.
UBool windows_1251_access(UText* ut, int64_t index, UBool forward) {
  const int64_t length = ut->a;
  index = std::clamp<int64_t>(index, 0, length);
  if (forward) {
    if (index >= ut->chunkNativeStart && index < ut->chunkNativeLimit) {
      ut->chunkOffset = static_cast<int32_t>(index - ut->chunkNativeStart);
      return true;
    }
    // At the end of the text with the last chunk loaded there is nothing to read, but the offset
    // must still stand at the chunk's end so that a later step backward works. An empty text ends
    // here too.
    if (index == length && ut->chunkNativeLimit == length) {
      ut->chunkOffset = ut->chunkLength;
      return false;
    }
  } else {
    if (index > ut->chunkNativeStart && index <= ut->chunkNativeLimit) {
      ut->chunkOffset = static_cast<int32_t>(index - ut->chunkNativeStart);
      return true;
    }
    if (index == 0 && ut->chunkNativeStart == 0) {
      ut->chunkOffset = 0;
      return false;
    }
  }
  int64_t start;
  int64_t limit;
  if (forward) {
    // Near the end the chunk is pulled back to stay full: with 3000 bytes and index 2500, start is
    // 1976, limit 3000 and the offset 524.
    start = std::min(index, std::max<int64_t>(0, length - CHUNK_UNITS));
    limit = std::min(length, start + CHUNK_UNITS);
  } else {
    // Going backward the chunk ends at the index, so that what precedes it is loaded: index 1500
    // gives 476 to 1500. Near the start it is stretched instead: index 300 gives 0 to 1024 in a
    // long text.
    limit = std::max(index, std::min<int64_t>(length, CHUNK_UNITS));
    start = std::max<int64_t>(0, limit - CHUNK_UNITS);
  }
  const auto* text = static_cast<const unsigned char*>(ut->context);
  auto* chunk = static_cast<UChar*>(ut->pExtra);
  for (int64_t i = start; i < limit; ++i) chunk[i - start] = windows_1251_code_point(text[i]);
  ut->chunkContents = chunk;
  ut->chunkNativeStart = start;
  ut->chunkNativeLimit = limit;
  ut->chunkLength = static_cast<int32_t>(limit - start);
  // One unit is one byte throughout the chunk, so ICU may add an offset to chunkNativeStart
  // without calling the mapping functions.
  ut->nativeIndexingLimit = ut->chunkLength;
  ut->chunkOffset = static_cast<int32_t>(index - start);
  return forward ? index < length : index > 0;
}

UText* windows_1251_clone(UText* dest, const UText* src, UBool deep, UErrorCode* status) {
  if (U_FAILURE(*status)) return dest;
  // A deep clone would have to own a copy of the text, while this one only points at the caller's
  // bytes.
  if (deep) {
    *status = U_UNSUPPORTED_ERROR;
    return dest;
  }
  dest = utext_setup(dest, src->extraSize, status);
  if (U_FAILURE(*status)) return dest;
  dest->pFuncs = src->pFuncs;
  dest->providerProperties = src->providerProperties;
  dest->context = src->context;
  dest->a = src->a;
  std::memcpy(dest->pExtra, src->pExtra, static_cast<std::size_t>(src->extraSize));
  // The clone reads its own copy of the buffer. Pointing at the source's would let the source's
  // next access change the clone's characters.
  dest->chunkContents = static_cast<UChar*>(dest->pExtra);
  dest->chunkNativeStart = src->chunkNativeStart;
  dest->chunkNativeLimit = src->chunkNativeLimit;
  dest->chunkLength = src->chunkLength;
  dest->chunkOffset = src->chunkOffset;
  dest->nativeIndexingLimit = src->nativeIndexingLimit;
  return dest;
}

// Copies as many units as fit but returns the full length, so a caller can pass capacity 0 to
// learn the size it needs.
int32_t windows_1251_extract(UText* ut, int64_t native_start, int64_t native_limit, UChar* dest,
                             int32_t capacity, UErrorCode* status) {
  if (U_FAILURE(*status)) return 0;
  if (capacity < 0 || (dest == nullptr && capacity > 0) || native_start > native_limit) {
    *status = U_ILLEGAL_ARGUMENT_ERROR;
    return 0;
  }
  const int64_t start = std::clamp<int64_t>(native_start, 0, ut->a);
  const int64_t limit = std::clamp<int64_t>(native_limit, 0, ut->a);
  const auto* text = static_cast<const unsigned char*>(ut->context);
  const auto length = static_cast<int32_t>(std::min<int64_t>(limit - start, INT32_MAX));
  for (int32_t i = 0; i < std::min(length, capacity); ++i) dest[i] = windows_1251_code_point(text[start + i]);
  // ICU expects an extract to leave the iteration position at the end of the extracted range.
  windows_1251_access(ut, limit, true);
  // The terminator is written only when there is room: five units end with a zero at capacity 6,
  // give the warning at 5, and at 4 give the overflow error with four units written.
  if (length < capacity) {
    dest[length] = 0;
  } else {
    *status = length == capacity ? U_STRING_NOT_TERMINATED_WARNING : U_BUFFER_OVERFLOW_ERROR;
  }
  return length;
}

int64_t windows_1251_offset_to_native(const UText* ut) { return ut->chunkNativeStart + ut->chunkOffset; }

int32_t windows_1251_native_to_offset(const UText* ut, int64_t index) {
  return static_cast<int32_t>(index - ut->chunkNativeStart);
}

// Nothing to free: the text belongs to the caller, and utext_close itself releases pExtra.
void windows_1251_close(UText*) {}

const UTextFuncs WINDOWS_1251_FUNCTIONS = {
    sizeof(UTextFuncs), 0, 0, 0,
    windows_1251_clone, windows_1251_length, windows_1251_access, windows_1251_extract,
    nullptr, nullptr,  // replace, copy: the text is read only
    windows_1251_offset_to_native, windows_1251_native_to_offset, windows_1251_close,
    nullptr, nullptr, nullptr,
};

}  // namespace

// The chunk bounds stay at the zeros utext_setup leaves, so the first access to a text that is not
// empty fills the buffer.
UText* open_windows_1251(const unsigned char* text, int64_t length, UErrorCode* status) {
  UText* ut = utext_setup(nullptr, CHUNK_UNITS * sizeof(UChar), status);
  if (U_FAILURE(*status)) return ut;
  ut->pFuncs = &WINDOWS_1251_FUNCTIONS;
  ut->context = text;
  ut->a = length;
  ut->chunkContents = static_cast<UChar*>(ut->pExtra);
  return ut;
}

#endif
