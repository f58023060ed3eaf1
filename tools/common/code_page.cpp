/*
 * Converts between UTF-8 and a code page by way of UTF-16, and proves that the page has a text by
 * converting it there and back. Encode makes that round trip, Has rests on Encode, and
 * FirstMissing puts multi-byte characters to Has one at a time. The constructor checks nothing, so
 * ParseCodePageNumber asks Supported before it lets a number through.
 */
#include "code_page.h"

#include <cstdint>

#include "platform/kernel.h"
#include "utf8.h"

namespace tktext {

namespace {

using Units = std::basic_string<WCHAR>;

// The first call, with no buffer, only returns the number of units needed; the second fills the
// string. The size is passed explicitly, so no terminator is counted. A failed conversion ends as
// an empty string, which callers see as "nothing".
Units ToUnits(unsigned page, std::string_view bytes) {
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
  Units units(static_cast<size_t>(n > 0 ? n : 0), WCHAR(0));
  if (n > 0) MultiByteToWideChar(page, 0, bytes.data(), size, &units[0], n);
  return units;
}

std::string FromUnits(unsigned page, const Units& units) {
  if (units.empty()) return {};
  int size = static_cast<int>(units.size());
  int n = WideCharToMultiByte(page, 0, units.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(page, 0, units.data(), size, &bytes[0], n, nullptr, nullptr);
  return bytes;
}

// UTF-16 to UTF-8 by hand: the native stand-in converts to the ANSI code
// page only. A lone surrogate becomes U+FFFD.
std::string Utf8Of(const Units& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // ++i consumes the low half as well. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    out += tkcheck::EncodeUtf8(c);
  }
  return out;
}

unsigned ConversionPage(unsigned number) {
#ifdef _WIN32
  return number;
#else
  (void)number;
  return CP_ACP;  // the stand-in's ANSI code page is 1252
#endif
}

}  // namespace

bool CCodePage::Supported(unsigned number) {
#ifdef _WIN32
  // 0 to 3 name the machine's own pages, not a page.
  if (number <= 3 || !IsValidCodePage(number)) return false;
  const std::string_view ascii = "\"=\\/ Az09%&.\t\n";
  // A page in which these bytes mean something else, such as an EBCDIC one, fails the comparison.
  return Utf8Of(ToUnits(number, ascii)) == ascii;
#else
  return number == kWesternCodePage;
#endif
}

CCodePage::CCodePage(unsigned number) : number_(number), conversionPage_(ConversionPage(number)) {}

bool CCodePage::Has(std::string_view character) const { return !character.empty() && !Encode(character).empty(); }

std::string CCodePage::Encode(std::string_view text) const {
  Units units = ToUnits(CP_UTF8, text);
  // The conversion is called without a strict flag, so malformed UTF-8 need not fail there and has
  // to be ruled out here.
  if (units.empty() || tkcheck::FirstIllFormed(text) != std::string_view::npos) return {};
  std::string bytes = FromUnits(conversionPage_, units);
  // A character the page lacks comes back as a look-alike or a default.
  return !bytes.empty() && ToUnits(conversionPage_, bytes) == units ? bytes : std::string();
}

size_t CCodePage::FirstMissing(std::string_view text) const {
  for (size_t i = 0; i < text.size();) {
    size_t length = tkcheck::WellFormedLength(text, i);
    // Single-byte characters skip the conversion, because Supported has already turned down pages
    // whose ASCII differs.
    if (length == 0 || (length > 1 && !Has(text.substr(i, length)))) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string CCodePage::Decode(std::string_view bytes) const { return Utf8Of(ToUnits(conversionPage_, bytes)); }

bool ParseCodePageNumber(const std::string& text, unsigned& page, std::string& problem) {
  unsigned long number = 0;
  // At most five digits, with no sign or space, keep stoul from throwing; 99999 still gets through
  // and is caught by the 65535 limit. `page` is written only on success.
  bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) number = std::stoul(text);
  if (!digits || number > 65535) {
    problem = "--code-page needs a code page number, such as 1252";
    return false;
  }
  if (!CCodePage::Supported(static_cast<unsigned>(number))) {
#ifdef _WIN32
    problem = "code page " + text + " cannot be used: the system has no such code page, or not one with ASCII";
#else
    problem = "code page " + text + " cannot be used: this build knows code page 1252 only";
#endif
    return false;
  }
  page = static_cast<unsigned>(number);
  return true;
}

}  // namespace tktext
