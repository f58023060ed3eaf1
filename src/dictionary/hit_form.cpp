#include "hit_form.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

// Values up to this many bytes are converted through a buffer on the stack.
constexpr int32_t kMaxConvertedBytes = 4096;

const WCHAR* UnitsAt(const char* bytes) noexcept { return reinterpret_cast<const WCHAR*>(bytes); }

// Replaces the value of `entry` by its UTF-16 form when that qualifies.
void StoreAsUtf16(CMapEntry& entry, WCHAR* scratch) noexcept {
  const CValueTraits traits = entry.traits();
  const char* bytes = entry.value.bytes();
  const int32_t count = entry.value.count();
  if (traits.form != ValueForm::kHighBytes || !traits.narrowerAsUtf16 || count <= 0 || count > kMaxConvertedBytes)
    return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  const int32_t skip = static_cast<int32_t>(at & 1);  // units start at an even address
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

// The units of a value, in bytes, may take up to kGrowthNumerator /
// kGrowthDenominator times its bytes where they are written as the texts
// are gathered.
constexpr int64_t kGrowthNumerator = 3;
constexpr int64_t kGrowthDenominator = 2;

constexpr char kLineFeed = 0x0A;

// The UTF-16 units of `count` bytes of well-formed UTF-8 (an estimate for
// others): one for each byte but the continuation bytes, and one more for
// each lead of four bytes.
int64_t UnitsOf(const char* bytes, int32_t count) noexcept {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + count;
  uint64_t continuations = 0;
  uint64_t fourByteLeads = 0;
#if defined(__SSE2__)
  // Counted in each byte's lane, for at most 255 runs of sixteen bytes at a
  // time, then summed.
  const __m128i zero = _mm_setzero_si128();
  const __m128i continuationTop = _mm_set1_epi8(static_cast<char>(0xC0));  // below it, signed: 0x80..0xBF
  const __m128i beforeFourByteLeads = _mm_set1_epi8(static_cast<char>(0xEF));  // above it and below 0, signed: 0xF0..0xFF
  while (end - p >= 16) {
    __m128i laneContinuations = zero;
    __m128i laneLeads = zero;
    for (int runs = 0; runs < 255 && end - p >= 16; ++runs, p += 16) {
      const __m128i run = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      laneContinuations = _mm_sub_epi8(laneContinuations, _mm_cmplt_epi8(run, continuationTop));
      laneLeads = _mm_sub_epi8(laneLeads,
                               _mm_and_si128(_mm_cmpgt_epi8(run, beforeFourByteLeads), _mm_cmplt_epi8(run, zero)));
    }
    const __m128i less = _mm_sad_epu8(laneContinuations, zero);
    const __m128i more = _mm_sad_epu8(laneLeads, zero);
    continuations += static_cast<uint64_t>(_mm_cvtsi128_si32(less) + _mm_extract_epi16(less, 4));
    fourByteLeads += static_cast<uint64_t>(_mm_cvtsi128_si32(more) + _mm_extract_epi16(more, 4));
  }
#endif
  for (; p < end; ++p) {
    continuations += (*p & 0xC0) == 0x80;
    fourByteLeads += *p >= 0xF0;
  }
  return Utf16UnitsOf(count, continuations, fourByteLeads);
}

bool HoldsLineFeed(const CByteString& text) noexcept {
  return text.count() > 0 && std::memchr(text.bytes(), kLineFeed, static_cast<size_t>(text.count())) != nullptr;
}

// Writes the values that qualify as their units while the texts are
// gathered.
class CHitFormWriter final : public CValueRewriter {
 public:
  // `size` bytes of buffer, of which `reserved` stay for what comes after
  // the texts.
  CHitFormWriter(uint32_t size, uint64_t reserved) noexcept : size_(size), reserved_(reserved) {}

  void Begin(uint64_t textBytes) noexcept override {
    const uint64_t taken = textBytes + reserved_;
    spare_ = taken < size_ ? static_cast<int64_t>(size_ - taken) : 0;
  }

  uint32_t Rewrite(CMapEntry& entry, char* at, const char* limit) noexcept override {
    const CValueTraits traits = entry.traits();
    const char* bytes = entry.value.bytes();
    const int32_t count = entry.value.count();
    // ASCII widens fast and would take twice its bytes.
    if (traits.form != ValueForm::kHighBytes || count <= 0 || count > kMaxConvertedBytes) return 0;
    // The first-line alias of such an entry is copied from its bytes later.
    // (The key first: it is the shorter and seldom holds one.)
    if (HoldsLineFeed(entry.key) && HoldsLineFeed(entry.value)) return 0;
    const uint32_t skip = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at) & 1);  // units at an even address
    char* const place = at + skip;
    // Counted first, so that only a value whose units will be kept is widened.
    const int64_t unitBytes = UnitsOf(bytes, count) * 2;
    if (unitBytes * kGrowthDenominator > static_cast<int64_t>(count) * kGrowthNumerator) return 0;
    if (unitBytes > limit - place) return 0;  // no room left: it stays UTF-8
    // Units that take more than the value's bytes take room the buffer has
    // to spare once every text and what is reserved have theirs.
    const int64_t growth = static_cast<int64_t>(skip) + unitBytes - count;
    if (growth > 0 && growth > spare_) return 0;
    // Units that cannot reach the value's own bytes are widened where they
    // go, the others through the scratch buffer. Only a well-formed value
    // is stored so, its units those counted: the widening gives up at an
    // ill-formed one, having written fewer.
    const bool apart = bytes - place >= unitBytes;
    WCHAR* const units = apart ? reinterpret_cast<WCHAR*>(place) : scratch_;
    const int32_t n = WidenValue(bytes, count, traits.form, units);
    if (n <= 0 || static_cast<int64_t>(n) * 2 != unitBytes || units[n - 1] != 0) return 0;
    if (!apart) std::memcpy(place, scratch_, static_cast<size_t>(unitBytes));
    entry.value = CHeldText(place, n);
    spare_ -= growth;
    CValueTraits stored = traits;
    stored.form = ValueForm::kUtf16;
    entry.SetTraits(stored);
    return skip + static_cast<uint32_t>(unitBytes);
  }

 private:
  uint32_t size_;
  uint64_t reserved_;
  int64_t spare_ = 0;  // what units may still take beyond their values' bytes
  WCHAR scratch_[kMaxConvertedBytes];
};

}  // namespace

uint32_t GatherTextsInHitForms(CDictionaryMap& map, char* buffer, uint32_t size, uint64_t reserved) noexcept {
  CHitFormWriter writer(size, reserved);
  return map.GatherTextsAtFront(buffer, size, &writer);
}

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
