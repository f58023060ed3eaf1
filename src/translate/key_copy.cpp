#include "key_copy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tk {

namespace {

int32_t CappedCount(uint64_t length) noexcept {
  return length + 1 > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(length + 1);
}

int32_t MeasureThroughTerminator(const char* text) noexcept { return CappedCount(std::strlen(text)); }

char* AllocateKey(int32_t count) noexcept {
  // Widened with its sign: a negative count asks for a size no heap gives.
  SIZE_T bytes = static_cast<SIZE_T>(static_cast<intptr_t>(count));
  return static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, bytes));
}

}  // namespace

int32_t MeasureThroughTerminator(const WCHAR* text) noexcept {
  uint64_t n = 0;
  while (text[n] != 0) ++n;
  return CappedCount(n);
}

CKeyCopy::CKeyCopy(const char* sourceText, int32_t sourceBytes) noexcept {
  int32_t count = sourceBytes == 0 ? MeasureThroughTerminator(sourceText) : sourceBytes;
  bytes_ = AllocateKey(count);
  if (bytes_ == nullptr) return;
  std::memcpy(bytes_, sourceText, static_cast<size_t>(count));
  count_ = count;
}

CKeyCopy::CKeyCopy(const WCHAR* sourceText, int32_t sourceUnits) noexcept {
  int32_t count = sourceUnits == 0 ? MeasureThroughTerminator(sourceText) : sourceUnits;
  bytes_ = AllocateKey(count);
  if (bytes_ == nullptr) return;
  // A built-in string whose ANSI form is not one byte per unit gives a key
  // that matches nothing: no byte the conversion did not write is compared.
  int written = WideCharToMultiByte(CP_ACP, 0, sourceText, count, bytes_, count, nullptr, nullptr);
  if (written != count) {
    HeapFree(GetProcessHeap(), 0, bytes_);
    bytes_ = nullptr;
    matchable_ = false;
    return;
  }
  count_ = count;
}

CKeyView::CKeyView(const char* sourceText, int32_t sourceBytes) noexcept : text_(sourceText) {
  int32_t count = sourceBytes;
  if (sourceBytes == 0) {
    percentSigns_ = 0;
    count = CappedCount(MeasureCountingPercentSigns(sourceText, percentSigns_));
  }
  if (count <= 0) return;
  bytes_ = sourceText;
  count_ = count;
}

int32_t CKeyView::percentSigns() const noexcept {
  return percentSigns_ >= 0 ? percentSigns_ : CountPercentSigns(text_);
}

#if defined(__SSE2__)
// Whole aligned blocks of sixteen bytes, which never reach into another
// page: the bytes of the first block before the text and those of the last
// one after its zero are read, though they are not the text's, and never
// counted. The sanitizers are told not to check these loads.
__attribute__((no_sanitize("address", "thread"))) size_t MeasureCountingPercentSigns(const char* text,
                                                                                     int32_t& percentSigns) noexcept {
  const unsigned skipped = static_cast<unsigned>(reinterpret_cast<uintptr_t>(text) & 15);
  const char* block = text - skipped;
  const __m128i zero = _mm_setzero_si128();
  const __m128i percent = _mm_set1_epi8('%');
  unsigned mine = 0xFFFFu << skipped;  // the text's bytes in the first block
  for (;;) {
    const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & mine;
    unsigned signs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, percent))) & mine;
    if (zeros != 0) {
      signs &= (zeros & (0u - zeros)) - 1;  // those before the zero
      for (; signs != 0; signs &= signs - 1) ++percentSigns;
      return static_cast<size_t>(block - text) + static_cast<unsigned>(__builtin_ctz(zeros));
    }
    for (; signs != 0; signs &= signs - 1) ++percentSigns;
    block += 16;
    mine = 0xFFFFu;
  }
}
#else
size_t MeasureCountingPercentSigns(const char* text, int32_t& percentSigns) noexcept {
  const size_t length = std::strlen(text);
  percentSigns += CountPercentSigns(text, length);
  return length;
}
#endif

CKeyCopy::CKeyCopy(const WCHAR* sourceText, int32_t units, CExactAnsi) noexcept {
  // One byte a unit first, which holds the form in every single-byte code
  // page; a longer form (a double-byte code page) is measured and made again.
  int capacity = units;
  for (int attempt = 0; attempt < 2; ++attempt) {
    bytes_ = AllocateKey(capacity);
    if (bytes_ == nullptr) return;
    BOOL lossy = FALSE;
    int written =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, sourceText, units, bytes_, capacity, nullptr, &lossy);
    if (written > 0 && !lossy) {
      count_ = written;
      return;
    }
    HeapFree(GetProcessHeap(), 0, bytes_);
    bytes_ = nullptr;
    if (written > 0 || attempt > 0) break;
    lossy = FALSE;
    capacity = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, sourceText, units, nullptr, 0, nullptr, &lossy);
    if (capacity <= 0 || lossy) break;
  }
  exact_ = false;
}

CKeyCopy::~CKeyCopy() {
  if (bytes_ != nullptr) HeapFree(GetProcessHeap(), 0, bytes_);
}

int32_t CountPercentSigns(const char* text) noexcept {
  return CountPercentSigns(text, std::strlen(text));
}

int32_t CountPercentSigns(const char* bytes, size_t size) noexcept {
  int32_t n = 0;
  const char* end = bytes + size;
  for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '%', end - p))) != nullptr; ++p) ++n;
  return n;
}

int32_t CountPercentSigns(const WCHAR* text, int32_t units) noexcept {
  int32_t n = 0;
  for (int32_t i = 0; i < units && text[i] != 0; ++i) n += text[i] == 0x0025;
  return n;
}

}  // namespace tk
