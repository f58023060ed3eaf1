#include "unknown_escapes.h"

#include <cstring>
#include <string>

#include "utf8.h"

namespace tkcheck {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The character a \uXXXX or \UXXXXXXXX written at `at` means elsewhere, or
// "" when the escape is not of that form or names no printable character.
std::string MeantCharacter(std::string_view file, size_t at) {
  char letter = file[at + 1];
  size_t digits = letter == 'u' ? 4 : letter == 'U' ? 8 : 0;
  if (digits == 0 || at + 2 + digits > file.size()) return {};
  uint32_t c = 0;
  for (size_t i = 0; i < digits; ++i) {
    char d = file[at + 2 + i];
    if (!IsHexDigit(d)) return {};
    // OR with 0x20 folds A-F to lower case: 'E' gives 'e' - 'a' + 10 = 14. Eight digits fill the
    // 32 bits exactly, so nothing overflows before the range check.
    c = c * 16 + static_cast<uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
  }
  if (c < 0xA0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
  return EncodeUtf8(c);
}

}  // namespace

void ReportUnknownEscapes(std::string_view file, const CWalkedText& text, CDiagnosticSink& out) {
  for (uint32_t at : text.escapes) {
    char escaped = file[at + 1];
    // The letter-or-digit test must come first: strchr also matches the terminating zero, so a
    // zero byte would pass for a known escape.
    if (!IsLetterOrDigit(escaped) || std::strchr("nrtb0", escaped) != nullptr) continue;
    std::string written = "\\" + std::string(1, escaped);
    std::string meant = MeantCharacter(file, at);
    if (!meant.empty()) {
      std::string_view sequence = file.substr(at, 2 + (escaped == 'u' ? 4 : 8));
      out.At(at, Severity::kWarning, "escape",
             written + " is no escape: the library reads \"" + std::string(sequence) + "\" as \"" +
                 std::string(sequence.substr(1)) + "\"; type the character itself: " + meant);
    } else {
      out.At(at, Severity::kWarning, "escape",
             written + " is no escape: the library drops the backslash and reads '" + std::string(1, escaped) +
                 "'; write \\\\ for a backslash, or type the character you mean itself");
    }
  }
}

}  // namespace tkcheck
