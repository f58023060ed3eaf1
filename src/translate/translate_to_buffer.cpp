/*
 * Looks a built-in string up and leaves the result in a new library buffer, as bytes in one
 * function and as UTF-16 units in the other. A translation is kept only if it has as many % signs
 * as the built-in string; otherwise its buffer is released and a copy of the built-in string
 * replaces it, reported by a negative count. Unlike TranslateString, a lookup that finds nothing
 * gives 0 and no copy.
 */
#include "translate_to_buffer.h"

#include "../dictionary/hit_form.h"
#include "key_copy.h"
#include "library_buffer.h"
#include "utf8_key.h"

namespace tk {

namespace {

int32_t CountPercentSignsW(const WCHAR* text) noexcept {
  return CountPercentSigns(text, 0x7FFFFFFF);
}

}  // namespace

int32_t TranslateToBuffer(const CDictionary& dictionary, char*& resultSlot, const char* sourceText,
                          int32_t sourceBytes) noexcept {
  if (sourceText == nullptr) return 0;
  CKeyCopy key(sourceText, sourceBytes);
  CUtf8Key utf8;
  CValueView value = FindBuiltInText(dictionary, key, utf8);
  if (!value) return 0;
  int32_t count = value.count;
  if (value.form == ValueForm::kUtf16) {
    // Its UTF-8 bytes, converted back into the buffer itself.
    count = Utf8OfStoredUnits(value.bytes, value.count, nullptr, 0);
    void* buffer = nullptr;
    // The upper limit keeps count + 1 within an int32_t. The added byte holds a closing zero that
    // the returned count leaves out.
    if (count <= 0 || count > 0x7FFFFFFE || !AllocateLibraryBuffer(&buffer, count + 1)) return 0;
    resultSlot = static_cast<char*>(buffer);
    Utf8OfStoredUnits(value.bytes, value.count, resultSlot, count);
    resultSlot[count] = 0;
  } else {
    resultSlot = value.count > 0 ? CopyToBuffer(value.bytes, value.count) : nullptr;
  }
  if (resultSlot == nullptr) return 0;
  if (CountPercentSigns(resultSlot) == CountPercentSigns(sourceText)) return count;

  FreeLibraryBuffer(resultSlot);
  // With `sourceBytes` 0 the key's count includes the terminator: "ab" has count 3, so the copy
  // takes 4 bytes with its added zero and the result is -3.
  resultSlot = CopyToBuffer(sourceText, key.count());
  return resultSlot == nullptr ? 0 : -key.count();
}

int32_t TranslateToBufferW(const CDictionary& dictionary, WCHAR*& resultSlot, const WCHAR* sourceText,
                           int32_t sourceUnits) noexcept {
  if (sourceText == nullptr) return 0;
  CKeyCopy key(sourceText, sourceUnits);
  if (!key.matchable()) return 0;
  CUtf8Key utf8;
  CValueView value = FindBuiltInText(dictionary, key, utf8);
  if (!value) return 0;
  resultSlot = nullptr;
  if (value.count <= 0 || value.bytes == nullptr) return 0;
  if (value.form == ValueForm::kUtf16) {
    // Stored as the units the conversion gives, terminator included.
    resultSlot = CopyToBufferW(reinterpret_cast<const WCHAR*>(value.bytes), value.count - 1);
    if (resultSlot == nullptr) return 0;
    if (CountPercentSigns(resultSlot, value.count) == CountPercentSignsW(sourceText)) return value.count;
    FreeLibraryBuffer(resultSlot);
    resultSlot = CopyToBufferW(sourceText, key.count());
    return resultSlot == nullptr ? 0 : -key.count();
  }

  int units = MultiByteToWideChar(CP_UTF8, 0, value.bytes, value.count, nullptr, 0);
  // The limit keeps the byte size in range: 0x3FFFFFFF units of 2 bytes are 0x7FFFFFFE.
  if (units <= 0 || units > 0x3FFFFFFF) return 0;
  void* buffer = nullptr;
  if (!AllocateLibraryBuffer(&buffer, units * static_cast<int32_t>(sizeof(WCHAR)))) return 0;
  resultSlot = static_cast<WCHAR*>(buffer);
  int written = MultiByteToWideChar(CP_UTF8, 0, value.bytes, value.count, resultSlot, units);
  if (written <= 0) {
    FreeLibraryBuffer(resultSlot);
    // TranslateCompat releases any non-null slot when the count is 0, so a pointer left here would
    // be freed twice.
    resultSlot = nullptr;
    return 0;
  }
  if (resultSlot[written - 1] != 0) {
    // The conversion dropped the stored zero together with a cut-off
    // sequence before it (Wine does): a copy one unit longer ends with it.
    WCHAR* terminated = CopyToBufferW(resultSlot, written);
    FreeLibraryBuffer(resultSlot);
    resultSlot = terminated;
    if (resultSlot == nullptr) return 0;
    units = written + 1;
  }
  if (CountPercentSigns(resultSlot, units) == CountPercentSignsW(sourceText)) return value.count;

  FreeLibraryBuffer(resultSlot);
  resultSlot = CopyToBufferW(sourceText, key.count());
  return resultSlot == nullptr ? 0 : -key.count();
}

}  // namespace tk
