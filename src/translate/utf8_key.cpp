#include "utf8_key.h"

#include <algorithm>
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

// Reading a UTF-16 text: runs of ASCII units, which are their own UTF-8 and
// ANSI bytes, are read a block at a time (Blocks::AsciiRun), with their %
// signs counted and their bytes written on the way; other units one by one.
// A text read through its zero reads whole blocks wherever they lie within
// one page, so the units of the last block beyond the zero can be read,
// though they are not the text's: the sanitizers are told not to check
// these loads, and those units are never used. (A counted text shares the
// code and is never read past its count.)
#define TK_READS_PAST_THE_ZERO __attribute__((no_sanitize("address", "thread")))

constexpr uint64_t kPageBytes = 4096;

inline bool CrossesPage(const WCHAR* at, uint64_t bytes) noexcept {
  return (reinterpret_cast<uintptr_t>(at) & (kPageBytes - 1)) > kPageBytes - bytes;
}

inline int32_t CountBits(unsigned bits) noexcept {
  int32_t n = 0;
  for (; bits != 0; bits &= bits - 1) ++n;
  return n;
}

inline bool IsAsciiUnit(WCHAR unit) noexcept { return unit != 0 && unit < 0x80; }

#if defined(__SSE2__)
// Sixteen units a block, in two SSE2 registers.
struct CSse2Blocks {
  static constexpr uint64_t kUnits = 16;

  // The units at `i` up to the first that is zero or not ASCII, or up to
  // `end` (a text read through its zero: at least up to `end`, in whole
  // blocks). Writes the byte of each unit k at out[k - i], and up to a
  // block of bytes more; adds their % signs to `percentSigns`. Gives the
  // position after them.
  template <bool kThroughZero>
  TK_READS_PAST_THE_ZERO static uint64_t AsciiRun(const WCHAR* text, uint64_t i, uint64_t end, char* out,
                                                  int32_t& percentSigns) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i percent = _mm_set1_epi8(0x25);
    const uint64_t first = i;
    __m128i signs = zero;  // the % signs of each byte lane, fewer than 256
    for (;;) {
      // Blocks start before `stop`: within the page, or within the count.
      uint64_t stop;
      if (kThroughZero) {
        const uint64_t room = UnitsLeftInPage(text + i);
        stop = room < kUnits ? i : std::min(end, i + room - kUnits + 1);
      } else {
        stop = end - i < kUnits ? i : end - kUnits + 1;
      }
      for (; i < stop; i += kUnits) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
        // Packed with unsigned saturation, a unit gives its own byte when it
        // is ASCII, a byte above 0x7F when it is above 0x7F and below
        // 0x8000, and a zero byte when it is zero or from 0x8000 on.
        const __m128i bytes = _mm_packus_epi16(low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (i - first)), bytes);
        const unsigned stops =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero))));
        const __m128i blockSigns = _mm_cmpeq_epi8(bytes, percent);
        if (stops != 0) {
          // The bytes from the first stop on are not the form's: they are
          // overwritten or left unused, and their % signs do not count.
          const unsigned taken = static_cast<unsigned>(__builtin_ctz(stops));
          percentSigns += CountBits(static_cast<unsigned>(_mm_movemask_epi8(blockSigns)) & ((1u << taken) - 1));
          return Done(i + taken, signs, percentSigns);
        }
        signs = _mm_sub_epi8(signs, blockSigns);
      }
      if (i >= end) break;
      // A unit too near the end of the page or of the count for a block.
      const WCHAR unit = text[i];
      if (!IsAsciiUnit(unit)) break;
      out[i - first] = static_cast<char>(unit);
      percentSigns += unit == 0x0025;
      ++i;
    }
    return Done(i, signs, percentSigns);
  }

  // The position of the first zero unit at or after `i`, adding the % signs
  // before it to `percentSigns`.
  TK_READS_PAST_THE_ZERO static uint64_t MeasureToZero(const WCHAR* text, uint64_t i,
                                                       int32_t& percentSigns) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i percent = _mm_set1_epi16(0x0025);
    for (;;) {
      // Lanes count at most two a block: summed before they can overflow.
      __m128i signs = zero;
      for (int blocks = 0; blocks < 8192; ++blocks) {
        if (CrossesPage(text + i, kUnits * sizeof(WCHAR))) {
          if (text[i] == 0) return Measured(i, signs, percentSigns);
          percentSigns += text[i] == 0x0025;
          ++i;
          continue;
        }
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
        const unsigned zeros = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero))));
        const __m128i lowSigns = _mm_cmpeq_epi16(low, percent);
        const __m128i highSigns = _mm_cmpeq_epi16(high, percent);
        if (zeros != 0) {
          const unsigned taken = static_cast<unsigned>(__builtin_ctz(zeros));
          percentSigns += CountBits(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lowSigns, highSigns))) &
                                    ((1u << taken) - 1));
          return Measured(i + taken, signs, percentSigns);
        }
        signs = _mm_add_epi16(signs, _mm_add_epi16(lowSigns, highSigns));
        i += kUnits;
      }
      percentSigns -= Sum(signs);
    }
  }

 private:
  static uint64_t UnitsLeftInPage(const WCHAR* at) noexcept {
    return (kPageBytes - (reinterpret_cast<uintptr_t>(at) & (kPageBytes - 1))) / sizeof(WCHAR);
  }
  static int32_t SumOfBytes(__m128i lanes) noexcept {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return _mm_cvtsi128_si32(_mm_add_epi32(sums, _mm_unpackhi_epi64(sums, sums)));
  }
  static uint64_t Done(uint64_t at, __m128i byteSigns, int32_t& percentSigns) noexcept {
    percentSigns += SumOfBytes(byteSigns);
    return at;
  }
  static int32_t Sum(__m128i lanes) noexcept {
    __m128i sums = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sums);
  }
  static uint64_t Measured(uint64_t at, __m128i signs, int32_t& percentSigns) noexcept {
    percentSigns -= Sum(signs);
    return at;
  }
};
#endif

// A machine word with `unit` in each of its 16-bit lanes.
constexpr uintptr_t Lanes(uintptr_t unit) noexcept {
  uintptr_t word = 0;
  for (size_t k = 0; k < sizeof(uintptr_t) / sizeof(WCHAR); ++k) word = (word << 16) | unit;
  return word;
}

// Two machine words a block, each holding sizeof(Word) / 2 units.
struct CWordBlocks {
  using Word = uintptr_t;
  static constexpr uint64_t kUnitsPerWord = sizeof(Word) / sizeof(WCHAR);
  static constexpr uint64_t kUnits = 2 * kUnitsPerWord;
  static constexpr Word kWordBits = sizeof(Word) * 8;
  static constexpr Word kOnes = Lanes(0x0001);
  static constexpr Word kTops = Lanes(0x8000);

  static Word Load(const WCHAR* at) noexcept {
    Word word;
    std::memcpy(&word, at, sizeof(Word));
    return word;
  }
  // Non-zero when a unit is zero or above 0x7F.
  static Word Stops(Word word) noexcept {
    return (word & Lanes(0xFF80)) | ((word - kOnes) & ~word & kTops);
  }
  // Non-zero when a unit is zero.
  static Word Zeros(Word word) noexcept { return (word - kOnes) & ~word & kTops; }
  // The % signs among the units of a word. Each lane's top bit of `nonZero`
  // is set when the unit differs from 0x0025; they are then summed in the
  // top lane.
  static int32_t PercentSigns(Word word) noexcept {
    const Word other = word ^ Lanes(0x0025);
    const Word nonZero = (((other & ~kTops) + ~kTops) | other) & kTops;
    return static_cast<int32_t>(kUnitsPerWord - (((nonZero >> 15) * kOnes) >> (kWordBits - 16)));
  }
  // Writes the bytes of the ASCII units of a word.
  static void Narrow(Word word, char* out) noexcept {
    const Word pairs = word | (word >> 8);  // units 2k and 2k+1 in the low bytes of lane 2k
    if constexpr (kUnitsPerWord == 4) {
      const uint32_t bytes = static_cast<uint32_t>((pairs & 0xFFFF) | ((pairs >> 16) & 0xFFFF0000u));
      std::memcpy(out, &bytes, 4);
    } else {
      const uint16_t bytes = static_cast<uint16_t>(pairs);
      std::memcpy(out, &bytes, 2);
    }
  }

  template <bool kThroughZero>
  TK_READS_PAST_THE_ZERO static uint64_t AsciiRun(const WCHAR* text, uint64_t i, uint64_t end, char* out,
                                                  int32_t& percentSigns) noexcept {
    const uint64_t first = i;
    for (;;) {
      if (kThroughZero ? i >= end : end - i < kUnits) break;
      const Word low = kThroughZero && CrossesPage(text + i, kUnits * sizeof(WCHAR)) ? kTops : Load(text + i);
      const Word high = low == kTops ? kTops : Load(text + i + kUnitsPerWord);
      if ((Stops(low) | Stops(high)) != 0) {
        // The units before the stop one by one; a block that would reach
        // into the next page is read so too.
        const uint64_t blockEnd = i + kUnits;
        for (; i < blockEnd && IsAsciiUnit(text[i]); ++i) {
          out[i - first] = static_cast<char>(text[i]);
          percentSigns += text[i] == 0x0025;
        }
        if (i < blockEnd) break;
        continue;
      }
      Narrow(low, out + (i - first));
      Narrow(high, out + (i - first) + kUnitsPerWord);
      percentSigns += PercentSigns(low) + PercentSigns(high);
      i += kUnits;
    }
    if (!kThroughZero) {
      for (; i < end && IsAsciiUnit(text[i]); ++i) {
        out[i - first] = static_cast<char>(text[i]);
        percentSigns += text[i] == 0x0025;
      }
    }
    return i;
  }

  TK_READS_PAST_THE_ZERO static uint64_t MeasureToZero(const WCHAR* text, uint64_t i,
                                                       int32_t& percentSigns) noexcept {
    for (;;) {
      if (!CrossesPage(text + i, kUnits * sizeof(WCHAR))) {
        const Word low = Load(text + i);
        const Word high = Load(text + i + kUnitsPerWord);
        if ((Zeros(low) | Zeros(high)) == 0) {
          percentSigns += PercentSigns(low) + PercentSigns(high);
          i += kUnits;
          continue;
        }
      }
      // A block with the zero, or reaching into the next page.
      for (const uint64_t blockEnd = i + kUnits; i < blockEnd; ++i) {
        if (text[i] == 0) return i;
        percentSigns += text[i] == 0x0025;
      }
    }
  }
};

constexpr WCHAR kEnDash = 0x2013;

inline bool IsSurrogate(WCHAR unit) noexcept { return (unit & 0xF800) == 0xD800; }
inline bool IsHighSurrogate(WCHAR unit) noexcept { return (unit & 0xFC00) == 0xD800; }
inline bool IsLowSurrogate(WCHAR unit) noexcept { return (unit & 0xFC00) == 0xDC00; }

// Writes the UTF-8 form of the unit above 0x7F at text[i] (with the one
// after it, for a surrogate pair) and moves past it; false for a surrogate
// without its partner, the unit after being `next`.
inline bool EncodeUnit(WCHAR unit, WCHAR next, uint64_t& i, char*& out) noexcept {
  if (unit < 0x800) {
    out[0] = static_cast<char>(0xC0 | (unit >> 6));
    out[1] = static_cast<char>(0x80 | (unit & 0x3F));
    out += 2;
  } else if (IsSurrogate(unit)) {
    if (!IsHighSurrogate(unit) || !IsLowSurrogate(next)) return false;
    const uint32_t c = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (static_cast<uint32_t>(next) - 0xDC00);
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    out += 4;
    ++i;
  } else if (unit == kEnDash) {
    *out++ = '\x96';  // as the loader stores it in keys
  } else {
    out[0] = static_cast<char>(0xE0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    out += 3;
  }
  ++i;
  return true;
}

// Percent signs before the first zero unit, looking at no more than `units`.
int32_t PercentSignsBeforeZero(const WCHAR* text, uint64_t units) noexcept {
  int32_t n = 0;
  for (uint64_t i = 0; i < units && text[i] != 0; ++i) n += text[i] == 0x0025;
  return n;
}

}  // namespace

template <class Blocks>
void CWideSource::Read(int32_t units) noexcept {
  if (units == 0) {
    // Most texts are short and ASCII: their form is the units' bytes.
    int32_t percentSigns = 0;
    const uint64_t i = Blocks::template AsciiRun<true>(text_, 0, kLocalUnits, form_, percentSigns);
    if (i < static_cast<uint64_t>(kLocalUnits) && text_[i] == 0) {
      form_[i] = 0;
      units_ = static_cast<int32_t>(i + 1);
      percentSigns_ = percentSigns;
      formCount_ = units_;
      ascii_ = true;
      return;
    }
    ReadOnThroughZero<Blocks>(i, percentSigns);
  } else {
    ReadCounted<Blocks>(units);
  }
}

// The readings of the texts that are not short and ASCII, kept out of the
// way of the one of those that are.
template <class Blocks>
__attribute__((noinline)) void CWideSource::ReadOnThroughZero(uint64_t i, int32_t percentSigns) noexcept {
  // The units before `i` are ASCII, and their bytes are written. A text
  // whose zero lies at kLocalUnits or later is long.
  const WCHAR* const text = text_;
  constexpr uint64_t kShort = kLocalUnits;
  char* out = form_ + i;
  bool formed = i < kShort;
  while (i < kShort) {
    WCHAR unit = text[i];
    if (unit == 0) break;
    // A unit after a unit that is not zero can be read: the zero comes at
    // the latest.
    while (unit >= 0x80 && i < kShort) {
      if (!EncodeUnit(unit, text[i + 1], i, out)) break;
      unit = text[i];
    }
    if (i >= kShort) break;
    if (unit >= 0x80) {
      formed = false;  // a surrogate without its partner
      break;
    }
    const uint64_t start = i;
    i = Blocks::template AsciiRun<true>(text, i, kShort, out, percentSigns);
    out += i - start;
  }
  if (i >= kShort || !formed) {
    formed = false;
    i = Blocks::MeasureToZero(text, i, percentSigns);
  } else {
    *out++ = 0;
  }
  units_ = i + 1 > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(i + 1);
  percentSigns_ = percentSigns;
  formCount_ = formed ? static_cast<int32_t>(out - form_) : 0;
  ascii_ = false;
}

template <class Blocks>
__attribute__((noinline)) void CWideSource::ReadCounted(int32_t units) noexcept {
  const WCHAR* const text = text_;
  units_ = units;
  const uint64_t end = static_cast<uint64_t>(units);
  if (units < 0 || end > static_cast<uint64_t>(kLocalUnits)) {
    percentSigns_ = units < 0 ? 0 : PercentSignsBeforeZero(text, end);
    return;
  }
  // Every unit is the form's; % signs count only before the first zero.
  char* out = form_;
  bool ascii = true;
  bool formed = true;
  int32_t percentSigns = 0;
  int32_t afterZero = 0;
  int32_t* signs = &percentSigns;
  for (uint64_t i = 0; i < end;) {
    const uint64_t start = i;
    i = Blocks::template AsciiRun<false>(text, i, end, out, *signs);
    out += i - start;
    if (i >= end) break;
    const WCHAR unit = text[i];
    if (unit == 0) {
      *out++ = 0;
      signs = &afterZero;
      ++i;
      continue;
    }
    ascii = false;
    if (!EncodeUnit(unit, i + 1 < end ? text[i + 1] : WCHAR(0), i, out)) {
      formed = false;
      if (signs == &percentSigns) percentSigns += PercentSignsBeforeZero(text + i, end - i);
      break;
    }
  }
  percentSigns_ = percentSigns;
  ascii_ = formed && ascii;
  formCount_ = formed ? static_cast<int32_t>(out - form_) : 0;
}

CWideSource::CWideSource(const WCHAR* text, int32_t units) noexcept : text_(text) {
#if defined(__SSE2__)
  Read<CSse2Blocks>(units);
#else
  Read<CWordBlocks>(units);
#endif
}

CWideSource::CWideSource(const WCHAR* text, int32_t units, CWordAtATime) noexcept : text_(text) {
  Read<CWordBlocks>(units);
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

CValueView FindNonAsciiWideBuiltInText(const CDictionary& dictionary, const CWideSource& source) noexcept {
  const WCHAR* text = source.text();
  const int32_t units = source.units();
  const bool local = units <= CWideSource::kLocalUnits;
  if (local) {
    char ansi[kLocalKeyBytes];
    const int32_t ansiCount = ExactAnsiInPlace(text, units, ansi);
    if (ansiCount > 0) {
      if (CValueView value = Translating(dictionary.FindValue(ansi, ansiCount))) return value;
    }
    // The UTF-8 form of an exact ANSI form is that of the text itself.
    if (ansiCount >= 0) {
      if (source.utf8Form() == nullptr) return CValueView();
      return Translating(dictionary.FindValue(source.utf8Form(), source.utf8Count()));
    }
  }
  CKeyCopy ansi(text, units, CExactAnsi());
  if (ansi.exact()) {
    if (ansi.count() == 0) return CValueView();
    CUtf8Key utf8;
    return FindBuiltInText(dictionary, ansi, utf8);
  }
  if (local) {
    if (source.utf8Form() == nullptr) return CValueView();
    return Translating(dictionary.FindValue(source.utf8Form(), source.utf8Count()));
  }
  CUtf8Key utf8;
  if (!utf8.FormFromWide(text, units)) return CValueView();
  return Translating(dictionary.FindValue(utf8.bytes(), utf8.count()));
}

}  // namespace tk
