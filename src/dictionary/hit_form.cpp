#include "hit_form.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

// Values up to this many bytes are converted through a buffer on the stack.
constexpr int32_t kMaxConvertedBytes = 4096;

const WCHAR* UnitsAt(const char* bytes) noexcept { return reinterpret_cast<const WCHAR*>(bytes); }

// The UTF-16 units that `count` bytes of well-formed UTF-8 widen to: one
// for each byte that is not a continuation byte, and one more for each
// four-byte lead.
int64_t UnitsOfWellFormed(const unsigned char* p, int32_t count) noexcept {
  int64_t units = count;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i continuationTop = _mm_set1_epi8(static_cast<char>(0xC0));  // below it, signed: 0x80..0xBF
  const __m128i fourByteLeads = _mm_set1_epi8(static_cast<char>(0xEF));   // above it, signed: 0xF0..0xFF
  while (count - i >= 16) {
    // Counted in byte lanes, which hold up to 255, and summed every 128 blocks.
    __m128i continuations = zero;
    __m128i leads = zero;
    for (int block = 0; block < 128 && count - i >= 16; ++block, i += 16) {
      const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      continuations = _mm_sub_epi8(continuations, _mm_cmplt_epi8(run, continuationTop));
      leads = _mm_sub_epi8(leads, _mm_and_si128(_mm_cmplt_epi8(run, zero), _mm_cmpgt_epi8(run, fourByteLeads)));
    }
    const __m128i c = _mm_sad_epu8(continuations, zero);
    const __m128i l = _mm_sad_epu8(leads, zero);
    units -= _mm_cvtsi128_si32(c) + _mm_cvtsi128_si32(_mm_srli_si128(c, 8));
    units += _mm_cvtsi128_si32(l) + _mm_cvtsi128_si32(_mm_srli_si128(l, 8));
  }
#endif
  for (; i < count; ++i) {
    units -= (p[i] & 0xC0) == 0x80;
    units += p[i] >= 0xF0;
  }
  return units;
}

// Replaces the value of `entry` by its UTF-16 form when that qualifies.
void StoreAsUtf16(CMapEntry& entry, WCHAR* scratch) noexcept {
  const CValueTraits traits = entry.traits();
  const char* bytes = entry.value.bytes();
  const int32_t count = entry.value.count();
  if (traits.form != ValueForm::kHighBytes || count <= 0 || count > kMaxConvertedBytes) return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  const int32_t skip = static_cast<int32_t>(at & 1);  // units start at an even address
  // Most values that take more room as UTF-16 are told apart without
  // widening them.
  if (UnitsOfWellFormed(reinterpret_cast<const unsigned char*>(bytes), count) * 2 + skip > count) return;
  // The units a hit hands out today: the widening's, which are those of
  // MultiByteToWideChar(CP_UTF8, 0). Only a well-formed value is stored
  // so: the widening gives up at an ill-formed one.
  const int32_t units = WidenValue(bytes, count, traits.form, scratch);
  if (units <= 0 || scratch[units - 1] != 0) return;
  if (static_cast<int64_t>(units) * 2 + skip > count) return;
  char* place = const_cast<char*>(bytes) + skip;  // the loader's own writable store
  std::memcpy(place, scratch, static_cast<size_t>(units) * sizeof(WCHAR));
  entry.value = CHeldText(place, units);
  CValueTraits stored = traits;
  stored.form = ValueForm::kUtf16;
  entry.SetTraits(stored);
}

}  // namespace

void StoreHitForms(CDictionaryMap& map) noexcept {
  WCHAR scratch[kMaxConvertedBytes];
  map.ForEachEntry([&](CMapEntry& entry) { StoreAsUtf16(entry, scratch); });
}

int32_t Utf8OfStoredUnits(const char* units, int32_t count, char* output, int32_t capacity) noexcept {
  if (units == nullptr || count <= 0) return 0;
  return WideCharToMultiByte(CP_UTF8, 0, UnitsAt(units), count, output, capacity, nullptr, nullptr);
}

CStoredUtf8::CStoredUtf8(const CValueView& value) noexcept {
  if (value.form != ValueForm::kUtf16) {
    bytes_ = value.bytes;
    count_ = value.count;
    return;
  }
  const int32_t bytes = Utf8OfStoredUnits(value.bytes, value.count, nullptr, 0);
  if (bytes <= 0) return;
  owned_ = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes)));
  if (owned_ == nullptr || Utf8OfStoredUnits(value.bytes, value.count, owned_, bytes) != bytes) return;
  bytes_ = owned_;
  count_ = bytes;
}

CStoredUtf8::~CStoredUtf8() {
  if (owned_ != nullptr) HeapFree(GetProcessHeap(), 0, owned_);
}

CByteString StoredValueUtf8(const CMapEntry& entry) noexcept {
  if (entry.traits().form != ValueForm::kUtf16) return entry.value;
  const int32_t bytes = Utf8OfStoredUnits(entry.value.bytes(), entry.value.count(), nullptr, 0);
  if (bytes <= 0) return CByteString();
  char* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes)));
  if (copy == nullptr) return CByteString();
  if (Utf8OfStoredUnits(entry.value.bytes(), entry.value.count(), copy, bytes) != bytes) {
    HeapFree(GetProcessHeap(), 0, copy);
    return CByteString();
  }
  return CByteString::Adopt(copy, bytes);
}

}  // namespace tk
