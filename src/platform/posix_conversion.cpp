// POSIX stand-in for MultiByteToWideChar and WideCharToMultiByte: UTF-8 and
// the ANSI code page, both ways, the ANSI code page fixed at 1252 as Windows
// has it for Western locales. Flags are not supported; the library passes none.
#include <cstdint>
#include <cstring>

#include "posix_kernel.h"

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes 1252 leaves undefined map to
// the C1 control of the same value, as Windows maps them.
const WCHAR kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

WCHAR Cp1252ToUnit(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

// Returns the 1252 byte for `unit`, or -1 when 1252 has none.
int UnitToCp1252(WCHAR unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == unit) return 0x80 + i;
  }
  return -1;
}

// Collects output units, counting them all but writing only those that fit.
class UnitSink {
 public:
  UnitSink(WCHAR* output, int capacity) : output_(output), capacity_(capacity) {}
  void Put(WCHAR unit) {
    if (output_ != nullptr && written_ < capacity_) output_[written_] = unit;
    ++written_;
  }
  // Puts the ASCII bytes from `p` on; returns where they end.
  const unsigned char* PutAscii(const unsigned char* p, const unsigned char* end) {
    do Put(*p++);
    while (p != end && *p < 0x80);
    return p;
  }
  int written() const { return written_; }

 private:
  WCHAR* output_;
  int capacity_;
  int written_ = 0;
};

// Writes every unit, into an output known to have room for all of them.
class DirectSink {
 public:
  explicit DirectSink(WCHAR* output) : begin_(output), next_(output) {}
  void Put(WCHAR unit) { *next_++ = unit; }
  // Puts the ASCII bytes from `p` on, eight at a time while it can; returns
  // where they end.
  const unsigned char* PutAscii(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      for (int k = 0; k < 8; ++k) next_[k] = p[k];
      next_ += 8;
      p += 8;
    }
    while (p != end && *p < 0x80) *next_++ = *p++;
    return p;
  }
  int written() const { return static_cast<int>(next_ - begin_); }

 private:
  WCHAR* begin_;
  WCHAR* next_;
};

template <class Sink>
void PutCodePoint(Sink& sink, uint32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    sink.Put(static_cast<WCHAR>(0xD800 + (c >> 10)));
    sink.Put(static_cast<WCHAR>(0xDC00 + (c & 0x3FF)));
  } else {
    sink.Put(static_cast<WCHAR>(c));
  }
}

// Decodes UTF-8 as Windows does. A byte that cannot begin a sequence, or a
// lead byte not followed by a continuation byte, becomes one U+FFFD. A lead
// byte followed by a continuation byte outside its range (an overlong form,
// a surrogate, a code point above U+10FFFF) becomes one U+FFFD for the two.
// A sequence cut short after a valid start becomes one U+FFFD. It never
// gives more units than it reads bytes.
//
// One case follows Wine, where the library's Windows builds are tested: a
// 3- or 4-byte lead with fewer bytes after it than its sequence needs makes
// one U+FFFD of itself and all those bytes, whatever they are, so that a
// final zero byte after it gives no unit. Windows converts those bytes on
// their own.
template <class Sink>
void DecodeUtf8(const unsigned char* s, int n, Sink& sink) {
  int i = 0;
  while (i < n) {
    unsigned char lead = s[i];
    if (lead < 0x80) {  // a run of ASCII bytes, unit for unit
      i = static_cast<int>(sink.PutAscii(s + i, s + n) - s);
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {  // the common pair
      sink.Put(static_cast<WCHAR>(((lead & 0x1F) << 6) | (s[i + 1] & 0x3F)));
      i += 2;
      continue;
    }
    int need;
    uint32_t c;
    unsigned char low = 0x80, high = 0xBF;  // valid range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      sink.Put(0xFFFD);
      ++i;
      continue;
    }
    if (need >= 2 && n - i - 1 < need) {
      sink.Put(0xFFFD);
      i = n;
      continue;
    }
    if (i + 1 >= n || (s[i + 1] & 0xC0) != 0x80) {
      sink.Put(0xFFFD);
      ++i;
      continue;
    }
    if (s[i + 1] < low || s[i + 1] > high) {
      sink.Put(0xFFFD);
      i += 2;
      continue;
    }
    int j = i + 1;
    bool complete = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n || (s[j] & 0xC0) != 0x80) {
        complete = false;
        break;
      }
      c = (c << 6) | (s[j] & 0x3F);
    }
    if (complete) {
      PutCodePoint(sink, c);
    } else {
      sink.Put(0xFFFD);
    }
    i = j;
  }
}

// Encodes UTF-16 as Windows does: a surrogate without its partner becomes
// U+FFFD, or, when `strict`, makes the call fail. Measures when `capacity`
// is 0; 0 when the output does not fit.
int EncodeUtf8(const WCHAR* units, int n, char* output, int capacity, bool strict) {
  int written = 0;
  auto put = [&](uint32_t byte) {
    if (capacity != 0 && written < capacity) output[written] = static_cast<char>(byte);
    ++written;
  };
  for (int i = 0; i < n; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (strict) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      c = 0xFFFD;
    }
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  if (capacity != 0 && written > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return written;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceBytes,
                        WCHAR* output, int outputUnits) {
  if (source == nullptr || sourceBytes == 0 || sourceBytes < -1 || outputUnits < 0 ||
      (output == nullptr && outputUnits != 0) || flags != 0 ||
      (codePage != CP_UTF8 && codePage != CP_ACP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int length = sourceBytes == -1 ? static_cast<int>(std::strlen(source)) + 1 : sourceBytes;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(source);
  bool measuring = outputUnits == 0;
  if (codePage == CP_UTF8 && !measuring && outputUnits >= length) {
    // Room for every unit: no unit needs checking.
    DirectSink direct(output);
    DecodeUtf8(bytes, length, direct);
    return direct.written();
  }
  UnitSink sink(measuring ? nullptr : output, outputUnits);
  if (codePage == CP_UTF8) {
    DecodeUtf8(bytes, length, sink);
  } else {
    for (int i = 0; i < length; ++i) sink.Put(Cp1252ToUnit(bytes[i]));
  }
  if (!measuring && sink.written() > outputUnits) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return sink.written();
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* source, int sourceUnits,
                        char* output, int outputBytes, const char* defaultChar,
                        BOOL* usedDefaultChar) {
  // UTF-8 has no default character: Windows refuses one.
  if (source == nullptr || sourceUnits == 0 || sourceUnits < -1 || outputBytes < 0 ||
      (output == nullptr && outputBytes != 0) || (codePage != CP_ACP && codePage != CP_UTF8) ||
      (codePage == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & ~(codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS)) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  int length = sourceUnits;
  if (length == -1) {
    length = 0;
    while (source[length] != 0) ++length;
    ++length;
  }
  if (codePage == CP_UTF8) return EncodeUtf8(source, length, output, outputBytes, flags != 0);
  char fallback = defaultChar != nullptr ? *defaultChar : '?';
  if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
  bool measuring = outputBytes == 0;
  int written = 0;
  for (int i = 0; i < length; ++i) {
    WCHAR unit = source[i];
    int byte = UnitToCp1252(unit);
    if (byte < 0) {
      byte = static_cast<unsigned char>(fallback);
      if (usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
    }
    if (!measuring) {
      if (written >= outputBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      output[written] = static_cast<char>(byte);
    }
    ++written;
  }
  return written;
}
