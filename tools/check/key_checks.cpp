#include "key_checks.h"

#include <cstdio>
#include <string>

#include "escape.h"
#include "utf8.h"

namespace tkcheck {

namespace {

constexpr size_t kNone = std::string_view::npos;
const std::string_view kEnDash = "\xE2\x80\x93";

std::string CodePointName(uint32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

std::string PageName(const tktext::CCodePage& page) { return "code page " + std::to_string(page.number()); }

// ", which is 'é' in code page 1252", or "" when the byte alone is no
// printable character there.
std::string MeaningIn(const tktext::CCodePage& page, char byte) {
  std::string character = page.Decode(std::string_view(&byte, 1));
  if (page.Encode(character) != std::string(1, byte) || CodePointAt(character, 0) < 0xA0) return {};
  return ", which is " + DescribeCharacter(character, 0) + " in " + PageName(page);
}

}  // namespace

void ReportKeyCharacters(const CPairTexts& texts, const tktext::CCodePage& page, CDiagnosticSink& out) {
  std::string_view key = texts.pair.key;
  size_t firstDash = kNone, firstOther = kNone, firstRaw = kNone, firstMissing = kNone;
  for (size_t i = 0; i < key.size();) {
    unsigned char b = static_cast<unsigned char>(key[i]);
    bool convertedDash = texts.keyTraced ? texts.key.convertedDash[i] : b == 0x96;
    size_t length = b < 0x80 || convertedDash ? 1 : WellFormedLength(key, i);
    if (b >= 0x80) {
      if (convertedDash) {
        if (firstDash == kNone) firstDash = i;
      } else if (length == 0) {
        if (firstRaw == kNone) firstRaw = i;
      } else {
        if (firstOther == kNone) firstOther = i;
        if (firstMissing == kNone && !page.Has(key.substr(i, length))) firstMissing = i;
      }
    }
    i += length == 0 ? 1 : length;
  }

  if (firstRaw != kNone) {
    out.At(texts.KeySource(firstRaw), Severity::kWarning, "key-bytes",
           DescribeCharacter(key, firstRaw) + " in a key is not UTF-8: the library matches this key only with a "
               "built-in text that has this very byte" + MeaningIn(page, key[firstRaw]) + "; write the key in UTF-8");
  } else if (firstDash != kNone && firstOther != kNone) {
    out.At(texts.KeySource(firstDash), Severity::kWarning, "key-bytes",
           "en dash in a key that also holds the non-ASCII character " + DescribeCharacter(key, firstOther) +
               ": the library stores this en dash as the byte 0x96 and the other character as UTF-8, so no host "
               "text matches the key; write the en dash as \\\xE2\x80\x93 to keep it UTF-8 too");
  } else if (firstDash != kNone && page.Decode("\x96") != kEnDash) {
    out.At(texts.KeySource(firstDash), Severity::kWarning, "key-bytes",
           "en dash in a key: the library stores it as the byte 0x96, which is not the en dash in " + PageName(page) +
               "; write it as \\\xE2\x80\x93 to keep it UTF-8");
  } else if (firstMissing != kNone) {
    out.At(texts.KeySource(firstMissing), Severity::kWarning, "key-bytes",
           "character " + DescribeCharacter(key, firstMissing) + " (" + CodePointName(CodePointAt(key, firstMissing)) +
               ") in a key is not in " + PageName(page) +
               ": no host in that code page can pass it, so only a host that passes its texts as UTF-8 "
               "matches this key");
  }
}

}  // namespace tkcheck
