#include "translate_string.h"

#include "key_copy.h"

namespace tk {

int32_t TranslateString(CDictionary& dictionary, WCHAR* output, int32_t outputUnits,
                        const char* sourceText, int32_t sourceBytes) noexcept {
  if (sourceText == nullptr || output == nullptr || outputUnits < 1) return 0;
  CKeyCopy key(sourceText, sourceBytes);

  CLockGuard guard(dictionary);
  if (const CMapEntry* entry = dictionary.Find(key.bytes(), key.count())) {
    const CByteString& value = entry->value;
    int n = value.count() > 0
                ? MultiByteToWideChar(CP_UTF8, 0, value.bytes(), value.count(), output, outputUnits)
                : 0;
    // The translation is used only when it has as many % signs as the
    // built-in string.
    if (CountPercentSigns(output, outputUnits) == CountPercentSigns(sourceText)) return n;
  }
  int fallback = key.count() > 0
                     ? MultiByteToWideChar(CP_ACP, 0, sourceText, key.count(), output, outputUnits)
                     : 0;
  return -fallback;
}

}  // namespace tk
