#include "hit_form.h"

#include <cstring>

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
  if (!traits.narrowerAsUtf16 || count <= 0 || count > kMaxConvertedBytes) return;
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
