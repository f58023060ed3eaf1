#include "translate_string.h"

#include <cstring>

#include "../dictionary/hit_form.h"
#include "key_copy.h"
#include "utf8_key.h"

namespace tk {

namespace {

// A found translation converted into the caller's buffer: the units
// written (0 when it does not fit) and its % signs.
struct CConverted {
  int32_t units;
  int32_t percentSigns;
};

// The units a value stored as UTF-16 gives when they do not all fit: those
// the conversion of its UTF-8 bytes gives then, with whatever it writes.
int ConvertStoredUnitsCut(const CValueView& value, WCHAR* output, int32_t outputUnits) noexcept {
  CStoredUtf8 utf8(value);
  if (utf8.bytes() == nullptr) {
    // Out of memory: the units that fit, as the conversion writes them.
    std::memcpy(output, value.bytes, static_cast<size_t>(outputUnits) * sizeof(WCHAR));
    return 0;
  }
  return MultiByteToWideChar(CP_UTF8, 0, utf8.bytes(), utf8.count(), output, outputUnits);
}

CConverted ConvertTranslation(const CValueView& value, WCHAR* output, int32_t outputUnits) noexcept {
  if (value.form == ValueForm::kUtf16) {
    // Stored as the units the conversion gives, terminator included.
    if (value.count <= outputUnits) {
      std::memcpy(output, value.bytes, static_cast<size_t>(value.count) * sizeof(WCHAR));
      return {value.count, static_cast<int32_t>(value.percentSigns)};
    }
    const int n = ConvertStoredUnitsCut(value, output, outputUnits);
    return {n, CountPercentSigns(output, outputUnits)};
  }
  // A value that surely fits is widened here, to the very units the
  // conversion gives; at an ill-formed sequence the conversion takes over.
  int n = value.count <= outputUnits ? WidenValue(value.bytes, value.count, value.form, output) : -1;
  bool whole = n > 0;  // `output` holds the whole value, its terminator included
  if (n < 0) {
    n = MultiByteToWideChar(CP_UTF8, 0, value.bytes, value.count, output, outputUnits);
    // A conversion may drop the stored zero together with a cut-off
    // sequence before it (Wine does): the translation then gets its
    // terminator here, or does not fit.
    const bool unterminated = n > 0 && output[n - 1] != 0;
    if (unterminated) {
      if (n < outputUnits) {
        output[n++] = 0;
      } else {
        n = 0;
      }
    }
    whole = n > 0 && !unterminated;
  }
  // The translation is used only when it has as many % signs as the
  // built-in string, counted in `output` up to its first zero. When
  // `output` holds the whole value these are the value's % signs before its
  // first zero byte, counted when it was stored: the conversion turns each
  // 0x25 byte into U+0025 and each zero byte into a zero unit and makes
  // neither from other bytes.
  return {n, whole ? static_cast<int32_t>(value.percentSigns) : CountPercentSigns(output, outputUnits)};
}

}  // namespace

int32_t TranslateString(const CDictionary& dictionary, WCHAR* output, int32_t outputUnits,
                        const char* sourceText, int32_t sourceBytes) noexcept {
  if (sourceText == nullptr || output == nullptr || outputUnits < 1) return 0;
  CKeyView key(sourceText, sourceBytes);
  CUtf8Key utf8;
  if (CValueView value = FindBuiltInText(dictionary, key.bytes(), key.count(), utf8)) {
    CConverted translation = ConvertTranslation(value, output, outputUnits);
    if (translation.percentSigns == key.percentSigns()) return translation.units;
  }
  int fallback = key.count() > 0
                     ? MultiByteToWideChar(CP_ACP, 0, sourceText, key.count(), output, outputUnits)
                     : 0;
  return -fallback;
}

int32_t TranslateWideString(const CDictionary& dictionary, WCHAR* output, int32_t outputUnits,
                            const WCHAR* sourceText, int32_t sourceUnits) noexcept {
  if (!WideArgumentsValid(output, outputUnits, sourceText, sourceUnits)) return 0;
  CWideSource source(sourceText, sourceUnits);
  return TranslateWideSource(dictionary, output, outputUnits, source);
}

int32_t TranslateWideSource(const CDictionary& dictionary, WCHAR* output, int32_t outputUnits,
                            const CWideSource& source) noexcept {
  const WCHAR* const sourceText = source.text();
  const int32_t units = source.units();
  if (CValueView value = FindWideBuiltInText(dictionary, source)) {
    CConverted translation = ConvertTranslation(value, output, outputUnits);
    if (translation.percentSigns == source.percentSigns()) return translation.units;
  }
  // The built-in string itself, as many units as form its key.
  if (units > outputUnits) return 0;
  std::memcpy(output, sourceText, static_cast<size_t>(units) * sizeof(WCHAR));
  return -units;
}

}  // namespace tk
