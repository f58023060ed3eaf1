#include "text_encoding.h"

#include <array>
#include <cstdio>

#include "platform/kernel.h"
#include "utf8.h"

namespace tklang {

namespace {

// The 256 characters of 1252, taken once from the system's own conversion
// (the POSIX stand-in's on Linux), so that the tools and the library never
// disagree about a byte.
class CCp1252Table {
 public:
  CCp1252Table() {
#ifdef _WIN32
    const UINT page = 1252;
#else
    const UINT page = CP_ACP;  // the stand-in's ANSI code page is 1252
#endif
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      WCHAR unit = 0;
      int n = MultiByteToWideChar(page, 0, &byte, 1, &unit, 1);
      characters_[static_cast<size_t>(b)] = n == 1 ? static_cast<char32_t>(unit) : static_cast<char32_t>(b);
    }
  }
  char32_t Decode(unsigned char byte) const { return characters_[byte]; }
  bool Holds(char32_t c) const {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return characters_[c] == c;
    for (size_t b = 0x80; b < 0xA0; ++b) {
      if (characters_[b] == c) return true;
    }
    return false;
  }

 private:
  std::array<char32_t, 256> characters_{};
};

const CCp1252Table& Cp1252() {
  static const CCp1252Table table;
  return table;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool EncodingOfCodePage(uint32_t codePage, Encoding& encoding) {
  if (codePage == kCodePage1252) {
    encoding = Encoding::kCp1252;
    return true;
  }
  if (codePage == kCodePageUtf8) {
    encoding = Encoding::kUtf8;
    return true;
  }
  return false;
}

bool ParseEncodingName(std::string_view name, Encoding& encoding) {
  for (const char* utf8 : {"utf-8", "utf8", "65001"}) {
    if (SameIgnoringCase(name, utf8)) {
      encoding = Encoding::kUtf8;
      return true;
    }
  }
  for (const char* cp1252 : {"1252", "cp1252", "windows-1252"}) {
    if (SameIgnoringCase(name, cp1252)) {
      encoding = Encoding::kCp1252;
      return true;
    }
  }
  return false;
}

char32_t Cp1252ToCodePoint(unsigned char byte) { return Cp1252().Decode(byte); }

bool Cp1252Holds(char32_t c) { return Cp1252().Holds(c); }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t DecodeUtf8(std::string_view text, size_t at, char32_t& c) {
  size_t length = tkcheck::WellFormedLength(text, at);
  if (length == 0) return 0;
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
  static const char32_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  c = byte(0) & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return length;
}

std::string CodePointName(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

}  // namespace tklang
