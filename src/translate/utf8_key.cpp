#include "utf8_key.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

// A UTF-16 unit takes at most 3 bytes of UTF-8; a surrogate pair takes 4.
constexpr int32_t kMaxUtf8BytesPerUnit = 3;
constexpr int32_t kMaxKeyBytes = 0x7FFFFFFF / kMaxUtf8BytesPerUnit;  // the UTF-8 room fits an int

// Stores each en dash (E2 80 93) of `bytes` as the one byte 0x96, in place;
// returns the new count.
int32_t StoreEnDashesAsKeysHoldThem(char* bytes, int32_t count) noexcept {
  int32_t out = 0;
  for (int32_t in = 0; in < count;) {
    if (in + 2 < count && bytes[in] == '\xE2' && bytes[in + 1] == '\x80' && bytes[in + 2] == '\x93') {
      bytes[out++] = '\x96';
      in += 3;
    } else {
      bytes[out++] = bytes[in++];
    }
  }
  return out;
}

}  // namespace

bool CUtf8Key::Form(const char* ansi, int32_t count) noexcept {
  if (block_ != nullptr || ansi == nullptr || count <= 0 || count > kMaxKeyBytes) return false;
  // No code page gives more UTF-16 units than it reads bytes. One block
  // holds the UTF-16 form and, after it, room for the UTF-8 form.
  SIZE_T wideBytes = static_cast<SIZE_T>(count) * sizeof(WCHAR);
  SIZE_T utf8Capacity = static_cast<SIZE_T>(count) * kMaxUtf8BytesPerUnit;
  void* block = HeapAlloc(GetProcessHeap(), 0, wideBytes + utf8Capacity);
  if (block == nullptr) return false;
  block_ = block;
  WCHAR* wide = static_cast<WCHAR*>(block);
  char* utf8 = static_cast<char*>(block) + wideBytes;
  int units = MultiByteToWideChar(CP_ACP, 0, ansi, count, wide, count);
  if (units <= 0) return false;
  return Encode(wide, units, utf8, static_cast<int32_t>(utf8Capacity));
}

bool CUtf8Key::FormFromWide(const WCHAR* wide, int32_t units) noexcept {
  if (block_ != nullptr || wide == nullptr || units <= 0 || units > kMaxKeyBytes) return false;
  SIZE_T utf8Capacity = static_cast<SIZE_T>(units) * kMaxUtf8BytesPerUnit;
  void* block = HeapAlloc(GetProcessHeap(), 0, utf8Capacity);
  if (block == nullptr) return false;
  block_ = block;
  return Encode(wide, units, static_cast<char*>(block), static_cast<int32_t>(utf8Capacity));
}

bool CUtf8Key::Encode(const WCHAR* wide, int32_t units, char* utf8, int32_t capacity) noexcept {
  // A surrogate without its partner has no UTF-8 form: the text is refused
  // rather than looked up as U+FFFD, which another text may be.
  int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, units, utf8, capacity, nullptr, nullptr);
  if (written <= 0) return false;
  bytes_ = utf8;
  count_ = StoreEnDashesAsKeysHoldThem(utf8, written);
  return true;
}

namespace {

uint64_t Load8(const char* p) noexcept {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

uint32_t Load4(const char* p) noexcept {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

}  // namespace

bool HasByteAbove7F(const char* bytes, int32_t count) noexcept {
  // Whole words, the last one overlapping the one before: a miss of an
  // ASCII text pays only for this scan, so it takes few branches.
  if (count >= 8) {
    uint64_t any = Load8(bytes + count - 8);
    int32_t i = 0;
    for (; count - i >= 32; i += 32)
      any |= Load8(bytes + i) | Load8(bytes + i + 8) | Load8(bytes + i + 16) | Load8(bytes + i + 24);
    for (; count - i >= 8; i += 8) any |= Load8(bytes + i);
    return (any & 0x8080808080808080ull) != 0;
  }
  if (count >= 4) return ((Load4(bytes) | Load4(bytes + count - 4)) & 0x80808080u) != 0;
  if (count <= 0) return false;
  return ((static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[count / 2]) |
           static_cast<unsigned char>(bytes[count - 1])) & 0x80) != 0;
}

CValueView FindAsUtf8(const CDictionary& dictionary, const char* bytes, int32_t count, CUtf8Key& utf8) noexcept {
  if (!HasByteAbove7F(bytes, count) || !utf8.Form(bytes, count)) return CValueView();
  return dictionary.FindValue(utf8.bytes(), utf8.count());
}

namespace {

// Over the units of `text` before its first zero unit, read once: their
// count, the OR of all, their % signs, and the low byte of each of the
// first `localUnits` in `local`.
#if defined(__SSE2__)
// Eight units at a time wherever the sixteen bytes lie within one page, so
// that the bytes of the last block beyond the zero can be read, though
// they are not the text's: the sanitizers are told not to check these
// loads. Units past the zero are masked off.
__attribute__((no_sanitize("address", "thread"))) uint64_t ScanToZero(const WCHAR* text, char* local,
                                                                      uint64_t localUnits, WCHAR& any,
                                                                      int32_t& percentSigns) noexcept {
  const __m128i zero = _mm_setzero_si128();
  const __m128i percent = _mm_set1_epi16(0x0025);
  const __m128i laneNumbers = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
  __m128i anyUnits = zero;
  uint64_t i = 0;
  for (;;) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(text + i);
    if ((at & 4095) > 4096 - 16) {  // the block would reach into the next page
      const WCHAR unit = text[i];
      if (unit == 0) break;
      any |= unit;
      percentSigns += unit == 0x0025;
      if (i < localUnits) local[i] = static_cast<char>(unit);
      ++i;
      continue;
    }
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
    const int taken = zeros == 0 ? 8 : __builtin_ctz(zeros) / 2;
    if (zeros != 0) units = _mm_and_si128(units, _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(taken)), laneNumbers));
    anyUnits = _mm_or_si128(anyUnits, units);
    // One mask bit a % sign, counted one by one: most texts have none, and
    // no popcount instruction is assumed.
    unsigned signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, percent))) & 0x5555u;
    for (; signs != 0; signs &= signs - 1) ++percentSigns;
    if (i + 8 <= localUnits) {
      // Units above 0xFF saturate; their bytes are used only when all are ASCII.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(local + i), _mm_packus_epi16(units, units));
    } else {
      for (uint64_t k = i; k < localUnits && k < i + static_cast<uint64_t>(taken); ++k)
        local[k] = static_cast<char>(text[k]);
    }
    i += static_cast<uint64_t>(taken);
    if (zeros != 0) break;
  }
  alignas(16) WCHAR lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), anyUnits);
  any |= static_cast<WCHAR>(lanes[0] | lanes[1] | lanes[2] | lanes[3] | lanes[4] | lanes[5] | lanes[6] | lanes[7]);
  return i;
}
#else
uint64_t ScanToZero(const WCHAR* text, char* local, uint64_t localUnits, WCHAR& any, int32_t& percentSigns) noexcept {
  uint64_t i = 0;
  for (; text[i] != 0; ++i) {
    const WCHAR unit = text[i];
    any |= unit;
    percentSigns += unit == 0x0025;
    if (i < localUnits) local[i] = static_cast<char>(unit);
  }
  return i;
}
#endif

}  // namespace

CWideSource::CWideSource(const WCHAR* text, int32_t units) noexcept : text_(text) {
  WCHAR any = 0;
  int32_t percentSigns = 0;
  if (units == 0) {
    const uint64_t n = ScanToZero(text, local_, kLocalUnits, any, percentSigns);
    if (n < kLocalUnits) local_[n] = 0;
    units_ = n + 1 > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n + 1);
  } else {
    bool counting = true;
    for (int32_t i = 0; i < units; ++i) {
      WCHAR unit = text[i];
      any |= unit;
      counting = counting && unit != 0;
      percentSigns += counting && unit == 0x0025;
      if (i < kLocalUnits) local_[i] = static_cast<char>(unit);
    }
    units_ = units;
  }
  percentSigns_ = percentSigns;
  // Every ANSI code page gives each ASCII character its own byte.
  ascii_ = any < 0x80 && units_ <= kLocalUnits;
}

namespace {

// Three bytes a unit hold a short text's ANSI form in every ANSI code page,
// UTF-8 included.
constexpr int32_t kLocalKeyBytes = CWideSource::kLocalUnits * 3;

// Writes the exact ANSI form of `units` units (0 < units <= kLocalUnits)
// into `local`, as CKeyCopy's exact form makes it: its bytes; 0 when the
// text has no exact form; -1 when the conversion does not tell.
int32_t ExactAnsiInPlace(const WCHAR* text, int32_t units, char* local) noexcept {
  BOOL lossy = FALSE;
  int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, units, local, kLocalKeyBytes, nullptr, &lossy);
  if (written <= 0) return -1;
  return lossy ? 0 : written;
}

}  // namespace

CValueView FindWideBuiltInText(const CDictionary& dictionary, const CWideSource& source) noexcept {
  // An ASCII text has no UTF-8 form of its own.
  if (const char* ascii = source.asciiForm()) return Translating(dictionary.FindValue(ascii, source.units()));
  const WCHAR* text = source.text();
  const int32_t units = source.units();
  char local[kLocalKeyBytes];
  const int32_t localCount = units <= CWideSource::kLocalUnits ? ExactAnsiInPlace(text, units, local) : -1;
  if (localCount > 0) {
    if (CValueView value = Translating(dictionary.FindValue(local, localCount))) return value;
    // The UTF-8 form of an exact ANSI form is that of the text itself, made
    // from the text at once.
    CUtf8Key utf8;
    if (!utf8.FormFromWide(text, units)) return CValueView();
    return Translating(dictionary.FindValue(utf8.bytes(), utf8.count()));
  }
  if (localCount < 0) {
    CKeyCopy ansi(text, units, CExactAnsi());
    if (ansi.exact()) {
      if (ansi.count() == 0) return CValueView();
      CUtf8Key utf8;
      return FindBuiltInText(dictionary, ansi, utf8);
    }
  }
  CUtf8Key utf8;
  if (!utf8.FormFromWide(text, units)) return CValueView();
  return Translating(dictionary.FindValue(utf8.bytes(), utf8.count()));
}

}  // namespace tk
