/*
 * Maps code page numbers and encoding names to an Encoding, and single 1252 bytes to code points.
 * Both lookups leave the caller's encoding untouched when they return false. Byte decoding reads a
 * 256-entry table that is built once, on first use.
 */
#include "text_encoding.h"

#include <array>

#include "code_page.h"
#include "utf8.h"

namespace tklang {

namespace {

// The 256 characters of 1252, decoded once.
class CCp1252Table {
 public:
  // Decodes each byte alone, as a string of one; a byte that decodes to nothing stands for its own
  // value.
  CCp1252Table() {
    tktext::CCodePage page(tktext::kWesternCodePage);
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      std::string character = page.Decode(std::string_view(&byte, 1));
      // Indexed by b, not byte: a signed char would be negative from 128 on.
      characters_[static_cast<size_t>(b)] =
          character.empty() ? static_cast<char32_t>(b) : static_cast<char32_t>(tkcheck::CodePointAt(character, 0));
    }
  }
  char32_t Decode(unsigned char byte) const { return characters_[byte]; }

 private:
  std::array<char32_t, 256> characters_{};
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds A to Z only, whatever the locale. Equal sizes let one index serve both texts.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool EncodingOfCodePage(uint32_t codePage, Encoding& encoding) {
  if (codePage == 1252) {
    encoding = Encoding::kCp1252;
    return true;
  }
  if (codePage == 65001) {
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

char32_t Cp1252ToCodePoint(unsigned char byte) {
  static const CCp1252Table table;
  return table.Decode(byte);
}

}  // namespace tklang
