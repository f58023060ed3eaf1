#include "utf8_key.h"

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
  int written = WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, static_cast<int>(utf8Capacity), nullptr, nullptr);
  if (written <= 0) return false;
  bytes_ = utf8;
  count_ = StoreEnDashesAsKeysHoldThem(utf8, written);
  return true;
}

bool HasByteAbove7F(const char* bytes, int32_t count) noexcept {
  unsigned char any = 0;
  for (int32_t i = 0; i < count; ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & 0x80) != 0;
}

CValueView FindBuiltInText(CDictionary& dictionary, const CKeyCopy& key, CUtf8Key& utf8) noexcept {
  if (CValueView value = dictionary.FindValue(key.bytes(), key.count())) return value;
  if (!HasByteAbove7F(key.bytes(), key.count())) return CValueView();
  dictionary.Unlock();
  bool formed = utf8.Form(key.bytes(), key.count());
  dictionary.Lock();
  return formed ? dictionary.FindValue(utf8.bytes(), utf8.count()) : CValueView();
}

}  // namespace tk
