// Which characters a host whose ANSI code page is a given one can pass as
// 8-bit text, found with the conversion functions the library itself uses
// (on the native build, the POSIX stand-in, which knows code page 1252
// only). It knows nothing of language files or of how findings are
// reported; it needs only the platform's conversions and utf8.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tktext {

constexpr unsigned kWesternCodePage = 1252;

class CCodePage {
 public:
  // True when this build can convert with code page `number`: on Windows
  // every code page the system has whose ASCII bytes are ASCII, on the
  // native build 1252 alone.
  static bool Supported(unsigned number);

  // `number` must be Supported.
  explicit CCodePage(unsigned number);

  unsigned number() const { return number_; }

  // True when the code page has a byte sequence that stands for the one
  // character whose UTF-8 bytes are `character`: converted to the code page
  // and back, it is the same character, not a look-alike or a default.
  bool Has(std::string_view character) const;

  // Offset of the first character of UTF-8 `text` that the code page lacks
  // (a byte that begins no UTF-8 character counts as one), or npos.
  size_t FirstMissing(std::string_view text) const;

  // The bytes a host in the code page has for UTF-8 `text`, or "" when the
  // code page lacks one of its characters.
  std::string Encode(std::string_view text) const;

  // `bytes` in the code page, as UTF-8.
  std::string Decode(std::string_view bytes) const;

 private:
  unsigned number_;
  unsigned conversionPage_;  // what the conversion functions are given
};

// The code page a --code-page option names; false with the reason in
// `problem` for one that is not a number or that this build cannot use.
bool ParseCodePageNumber(const std::string& text, unsigned& page, std::string& problem);

}  // namespace tktext
