// Exports of string translation and library-owned buffers.
#include <tolka2.h>

#include "../registry/dictionary_table.h"
#include "library_buffer.h"
#include "translate_string.h"
#include "translate_to_buffer.h"

namespace tk {
namespace {

// Runs a compatibility call: the cap on live buffers, the lookup, and the
// release of whatever the lookup made when it does not succeed.
template <class Unit, class Translate>
Unit* TranslateCompat(int index, Unit** resultOut, Translate translate) noexcept {
  // Ten live buffers still let the call through, so it may leave eleven; at eleven it is refused
  // before any lookup. Buffers from AllocateBuffer count too.
  if (LiveBufferCount() > kMaxLiveBuffersForCompat) return nullptr;
  if (resultOut == nullptr) return nullptr;
  Unit* slot = nullptr;
  int32_t count = 0;
  // The dictionary read lasts only for this block. `translate` fills `slot` by reference with a
  // buffer of its own, so the result outlives the read.
  if (CDictionaryRead dictionary = Registry().ReadDictionary(index)) {
    count = translate(*dictionary.get(), slot);
  }
  // A negative count is a success too: the buffer then holds the built-in string, because the
  // translation's % signs did not match. *resultOut is written only here, so a failed call leaves
  // it as it was.
  if (count != 0) {
    *resultOut = slot;
    return slot;
  }
  if (slot != nullptr) FreeLibraryBuffer(slot);
  return nullptr;
}

int32_t TranslateExport(int index, WCHAR* output, int outputUnits, const char* sourceText,
                        int sourceBytes) noexcept {
  CDictionaryRead dictionary = Registry().ReadDictionary(index);
  if (!dictionary) return 0;
  return TranslateString(*dictionary.get(), output, outputUnits, sourceText, sourceBytes);
}

int32_t TranslateWideExport(int index, WCHAR* output, int outputUnits, const WCHAR* sourceText,
                            int sourceUnits) noexcept {
  // TranslateWideSource does not check its arguments, so null pointers, an output below one unit
  // and a negative source count have to stop here.
  if (!WideArgumentsValid(output, outputUnits, sourceText, sourceUnits) || !Registry().MayHold(index)) return 0;
  // The text is read before the language: the forms made of it are then
  // settled in memory by the time the lookup reads them back.
  CWideSource source(sourceText, sourceUnits);
  CDictionaryRead dictionary = Registry().ReadDictionary(index);
  if (!dictionary) return 0;
  return TranslateWideSource(*dictionary.get(), output, outputUnits, source);
}

}  // namespace
}  // namespace tk

extern "C" {

TOLKA2_API int WINAPI tkTranslateStrW(int index, tkWideChar* output, int outputUnits,
                                      const char* sourceText, int sourceBytes) {
  int32_t count = tk::TranslateExport(index, output, outputUnits, sourceText, sourceBytes);
  return count < 0 ? -count : count;
}

TOLKA2_API int WINAPI tkTryTranslateStrW(int index, tkWideChar* output, int outputUnits,
                                         const char* sourceText, int sourceBytes) {
  int32_t count = tk::TranslateExport(index, output, outputUnits, sourceText, sourceBytes);
  // The fallback is reported as 0, yet it has already been written: after a lookup that finds
  // nothing, `output` can hold the built-in text although the result is 0.
  return count > 0 ? count : 0;
}

TOLKA2_API int WINAPI tkTranslateWideStrW(int index, tkWideChar* output, int outputUnits,
                                          const tkWideChar* sourceText, int sourceUnits) {
  int32_t count = tk::TranslateWideExport(index, output, outputUnits, sourceText, sourceUnits);
  // Without a translation, 5 source units and room for 5 give -5 here and 5 to the caller; room
  // for 4 gives 0, as this fallback is not cut short.
  return count < 0 ? -count : count;
}

TOLKA2_API int WINAPI tkTryTranslateWideStrW(int index, tkWideChar* output, int outputUnits,
                                             const tkWideChar* sourceText, int sourceUnits) {
  int32_t count = tk::TranslateWideExport(index, output, outputUnits, sourceText, sourceUnits);
  return count > 0 ? count : 0;
}

TOLKA2_API char* WINAPI tkTranslateStrCompat(int index, const char* sourceText, char** resultOut) {
  // The returned pointer and *resultOut name the same buffer, which is to be released once,
  // through FreeBuffer.
  return tk::TranslateCompat(index, resultOut, [&](const tk::CDictionary& dictionary, char*& slot) noexcept {
    return tk::TranslateToBuffer(dictionary, slot, sourceText, 0);
  });
}

TOLKA2_API tkWideChar* WINAPI tkTranslateStrCompatW(int index, const tkWideChar* sourceText,
                                                    tkWideChar** resultOut) {
  return tk::TranslateCompat(index, resultOut, [&](const tk::CDictionary& dictionary, WCHAR*& slot) noexcept {
    return tk::TranslateToBufferW(dictionary, slot, sourceText, 0);
  });
}

TOLKA2_API unsigned char WINAPI AllocateBuffer(void** bufferOut, int payloadSize) {
  return tk::AllocateLibraryBuffer(bufferOut, payloadSize) ? 1 : 0;
}

// Null gives 1 and changes nothing. Otherwise the tag is read from the 8 bytes before the pointer,
// so those must be readable.
TOLKA2_API int WINAPI FreeBuffer(void* buffer) { return tk::FreeLibraryBuffer(buffer) ? 1 : 0; }

}  // extern "C"
