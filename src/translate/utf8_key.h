// The second look-up of a built-in string: a key in the ANSI code page that
// its own bytes do not find is looked up once more in its UTF-8 form, which
// is how a language file written in UTF-8 holds the same text.
#pragma once

#include <cstdint>

#include "../dictionary/dictionary.h"
#include "key_copy.h"

namespace tk {

// The UTF-8 form of an ANSI key, on the process heap. An en dash becomes
// the byte 0x96, as the loader stores it in keys.
class CUtf8Key {
 public:
  CUtf8Key() noexcept = default;
  ~CUtf8Key() {
    if (block_ != nullptr) HeapFree(GetProcessHeap(), 0, block_);
  }
  CUtf8Key(const CUtf8Key&) = delete;
  CUtf8Key& operator=(const CUtf8Key&) = delete;

  // Converts exactly `count` bytes at `ansi`, a terminator or an embedded
  // zero included, so the form ends with a zero only when the key does.
  // False, holding nothing, when the conversion fails or memory runs out.
  bool Form(const char* ansi, int32_t count) noexcept;
  // The same for exactly `units` UTF-16 units. False also for a surrogate
  // without its partner, which has no UTF-8 form.
  bool FormFromWide(const WCHAR* wide, int32_t units) noexcept;

  const char* bytes() const noexcept { return bytes_; }
  int32_t count() const noexcept { return count_; }

 private:
  // Writes the UTF-8 form of `units` units into `utf8` and takes it.
  bool Encode(const WCHAR* wide, int32_t units, char* utf8, int32_t capacity) noexcept;

  void* block_ = nullptr;
  const char* bytes_ = nullptr;
  int32_t count_ = 0;
};

// True when one of the `count` bytes is above 0x7F.
bool HasByteAbove7F(const char* bytes, int32_t count) noexcept;

// The value of a key of `count` bytes that its own bytes did not find,
// looked up as their UTF-8 form made into `utf8` when they hold a byte
// above 0x7F.
CValueView FindAsUtf8(const CDictionary& dictionary, const char* bytes, int32_t count, CUtf8Key& utf8) noexcept;
inline CValueView FindAsUtf8(const CDictionary& dictionary, const CKeyCopy& key, CUtf8Key& utf8) noexcept {
  return FindAsUtf8(dictionary, key.bytes(), key.count(), utf8);
}

// A value that translates: an entry whose translation is empty is no
// translation, and the text is looked up on as if it had no entry.
inline CValueView Translating(CValueView value) noexcept { return value.count > 0 ? value : CValueView(); }

// The value of a key of `count` bytes, found as its bytes where they are or
// else as their UTF-8 form, made into `utf8`.
inline CValueView FindBuiltInText(const CDictionary& dictionary, const char* bytes, int32_t count,
                                  CUtf8Key& utf8) noexcept {
  if (CValueView value = Translating(dictionary.FindValue(bytes, count))) return value;
  return Translating(FindAsUtf8(dictionary, bytes, count, utf8));
}
inline CValueView FindBuiltInText(const CDictionary& dictionary, const CKeyCopy& key, CUtf8Key& utf8) noexcept {
  return FindBuiltInText(dictionary, key.bytes(), key.count(), utf8);
}

// Selects the reading of a UTF-16 text one machine word at a time, as the
// builds without SSE2 read it.
struct CWordAtATime {};

// A UTF-16 built-in text read once: its units (0 given: through its first
// zero unit, which they include), its % signs before the first zero unit,
// and, when it is short, its UTF-8 form, made on the stack on the way.
class CWideSource {
 public:
  // Texts of this many units or fewer have their forms made on the stack.
  static constexpr int32_t kLocalUnits = 512;

  CWideSource(const WCHAR* text, int32_t units) noexcept;
  CWideSource(const WCHAR* text, int32_t units, CWordAtATime) noexcept;
  CWideSource(const CWideSource&) = delete;
  CWideSource& operator=(const CWideSource&) = delete;

  const WCHAR* text() const noexcept { return text_; }
  int32_t units() const noexcept { return units_; }
  int32_t percentSigns() const noexcept { return percentSigns_; }
  // The ANSI form of a short ASCII text (units() bytes, the same in every
  // ANSI code page), or null.
  const char* asciiForm() const noexcept { return ascii_ ? form_ : nullptr; }
  // The UTF-8 form of a short text (utf8Count() bytes) with each en dash as
  // the byte 0x96, as keys hold it; null for a longer text and for one with
  // a surrogate without its partner, which has no UTF-8 form.
  const char* utf8Form() const noexcept { return formCount_ > 0 ? form_ : nullptr; }
  int32_t utf8Count() const noexcept { return formCount_; }

 private:
  // Room for the UTF-8 form of kLocalUnits units, and for the whole last
  // block of units that a reading writes.
  static constexpr int32_t kFormBytes = kLocalUnits * 3 + 32;

  template <class Blocks>
  void Read(int32_t units) noexcept;
  template <class Blocks>
  void ReadOnThroughZero(uint64_t i, int32_t percentSigns) noexcept;
  template <class Blocks>
  void ReadCounted(int32_t units) noexcept;

  const WCHAR* text_;
  int32_t units_;
  int32_t percentSigns_ = 0;
  int32_t formCount_ = 0;  // 0: no UTF-8 form
  bool ascii_ = false;
  char form_[kFormBytes];
};

// The value of a UTF-16 built-in text. A text with an exact ANSI form is
// found as an 8-bit text of that form is; any other only as its UTF-8 form,
// never as a lossy ANSI form that another text may have. The forms of a
// short text are made on the stack, so that its lookup allocates nothing
// (unless the ANSI code page cannot tell whether its form is exact). A form
// that cannot be made (memory, a surrogate without its partner) finds
// nothing.
CValueView FindNonAsciiWideBuiltInText(const CDictionary& dictionary, const CWideSource& source) noexcept;
inline CValueView FindWideBuiltInText(const CDictionary& dictionary, const CWideSource& source) noexcept {
  // An ASCII text is its own form in every ANSI code page and in UTF-8.
  if (const char* ascii = source.asciiForm()) return Translating(dictionary.FindValue(ascii, source.units()));
  return FindNonAsciiWideBuiltInText(dictionary, source);
}

}  // namespace tk
