// The form a hit hands out, decided once a load is complete: a value above
// ASCII that is well-formed UTF-8 is replaced by the units a hit would widen
// it to, which are those of MultiByteToWideChar(CP_UTF8, 0), so that a hit
// copies them. The units are written as the load gathers the texts at the
// front of the file's buffer: a value whose units take no more bytes than it
// (most of all a script of three bytes a character) gives room back there,
// and one whose units take somewhat more (Cyrillic, Greek, Hebrew, Arabic
// between ASCII spaces and signs) takes room that the file's quotation
// marks, separators and comments leave, and stays as it is where that room
// runs out. What the gather did not write, a narrower value takes in its
// own place once the load is complete.
// Well-formed UTF-8 and its UTF-16 form map one to one, so
// WideCharToMultiByte(CP_UTF8, 0) gives the very bytes back for the calls
// that hand out UTF-8.
#pragma once

#include <cstdint>

#include "../platform/kernel.h"
#include "byte_string.h"
#include "dictionary_map.h"

namespace tk {

// Gathers the texts of `map` at the front of the `size` bytes at `buffer`
// (CDictionaryMap::GatherTextsAtFront), writing on the way, at an even
// address, the units of each value above ASCII whose units take at most
// 1.5 times its bytes and fit before the next text still to be moved, its
// form then ValueForm::kUtf16. An entry whose key and value both span lines
// keeps its bytes, for the first-line alias copied from them. Units that
// take more bytes than their value take only what the buffer has to spare
// once every text has its bytes and `reserved` bytes remain after them.
// Gives the bytes the texts take now (0: nothing moved). Allocates nothing.
uint32_t GatherTextsInHitForms(CDictionaryMap& map, char* buffer, uint32_t size, uint64_t reserved = 0) noexcept;

// Stores every value of `map` not yet stored so whose units take no more
// bytes than it: at an even address inside its bytes, its count then the
// units (terminator included), its form ValueForm::kUtf16. Values longer
// than a few kilobytes stay as they are. Allocates nothing.
void StoreHitForms(CDictionaryMap& map) noexcept;

// The `units` of a value stored as UTF-16, as the UTF-8 bytes it was made
// from: their count, written into `output` when it has room for them (0:
// only measured). 0 when they do not fit.
int32_t Utf8OfStoredUnits(const char* units, int32_t count, char* output, int32_t capacity) noexcept;

// A value's UTF-8 bytes, whatever its stored form: its own bytes, borrowed,
// or a copy converted back from UTF-16 (empty when memory runs out).
CByteString StoredValueUtf8(const CMapEntry& entry) noexcept;

// The UTF-8 bytes of a value as a lookup found it: its own, or, for a value
// stored as UTF-16, converted back on the process heap for as long as this
// lives. No bytes when memory ran out.
class CStoredUtf8 {
 public:
  explicit CStoredUtf8(const CValueView& value) noexcept;
  ~CStoredUtf8();
  CStoredUtf8(const CStoredUtf8&) = delete;
  CStoredUtf8& operator=(const CStoredUtf8&) = delete;

  const char* bytes() const noexcept { return bytes_; }
  int32_t count() const noexcept { return count_; }

 private:
  char* owned_ = nullptr;
  const char* bytes_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace tk
