/*
 * Finds out whether the characters of one key can arrive from a host that uses the given 8-bit
 * code page. A single pass over the decoded key notes the first offset of each of four problems,
 * and a chain of branches then reports one of them by fixed priority, not by position. Offsets in
 * the key turn into file positions through KeySource, so a finding stands at the byte it is about.
 */
#include "key_checks.h"

#include <string>

#include "escape.h"
#include "utf8.h"

namespace tkcheck {

namespace {

constexpr size_t kNone = std::string_view::npos;
const std::string_view kEnDash = "\xE2\x80\x93";

std::string PageName(const tktext::CCodePage& page) { return "code page " + std::to_string(page.number()); }

// ", which is 'é' in code page 1252", or "" when the byte alone is no
// printable character there.
std::string MeaningIn(const tktext::CCodePage& page, char byte) {
  // The byte must survive the trip to UTF-8 and back, which drops bytes the page leaves undefined.
  // In page 1252 the byte 0xE9 becomes U+00E9 and passes.
  std::string character = page.Decode(std::string_view(&byte, 1));
  if (page.Encode(character) != std::string(1, byte) || CodePointAt(character, 0) < 0xA0) return {};
  return ", which is " + DescribeCharacter(character, 0) + " in " + PageName(page);
}

}  // namespace

void ReportKeyCharacters(const CPairTexts& texts, const tktext::CCodePage& page, CDiagnosticSink& out) {
  std::string_view key = texts.pair.key;
  size_t firstDash = kNone, firstKeptDash = kNone, firstRaw = kNone, firstMissing = kNone;
  for (size_t i = 0; i < key.size();) {
    unsigned char b = static_cast<unsigned char>(key[i]);
    // A traced key tells a converted dash from a raw 0x96 byte. Without a trace, a 0x96 where a
    // character should start counts as a dash; one inside a well-formed character is stepped over
    // with it.
    bool convertedDash = texts.keyTraced ? texts.key.convertedDash[i] : b == 0x96;
    size_t length = b < 0x80 || convertedDash ? 1 : WellFormedLength(key, i);
    if (b >= 0x80) {
      if (convertedDash) {
        if (firstDash == kNone) firstDash = i;
      } else if (length == 0) {
        if (firstRaw == kNone) firstRaw = i;
      } else if (key.substr(i, length) == kEnDash) {
        if (firstKeptDash == kNone) firstKeptDash = i;
      } else {
        if (firstMissing == kNone && !page.Has(key.substr(i, length))) firstMissing = i;
      }
    }
    // An ill-formed byte has length 0 and must still advance by one, or the loop would never end.
    i += length == 0 ? 1 : length;
  }

  if (firstRaw != kNone) {
    out.At(texts.KeySource(firstRaw), Severity::kWarning, "key-bytes",
           DescribeCharacter(key, firstRaw) + " in a key is not UTF-8: the library matches this key only with a "
               "built-in text that has this very byte" + MeaningIn(page, key[firstRaw]) + "; write the key in UTF-8");
  } else if (firstDash != kNone && !page.Has(kEnDash)) {
    // Reached only when the page lacks an en dash. Where it has one, a converted dash is no
    // finding and the chain goes on to the two remaining cases.
    out.At(texts.KeySource(firstDash), Severity::kWarning, "key-bytes",
           "en dash in a key: " + PageName(page) + " has no en dash, so no host in that code page can pass it");
  } else if (firstKeptDash != kNone) {
    out.At(texts.KeySource(firstKeptDash), Severity::kWarning, "key-bytes",
           "en dash written as \\\xE2\x80\x93 in a key stays UTF-8: the library matches it only with a host "
           "that passes its texts as UTF-8, while a host in " + PageName(page) +
               " passes its en dash as one byte; write the en dash without the backslash");
  } else if (firstMissing != kNone) {
    // A note: a Unicode program passes such a text as it is, so the key
    // may well be right; only an 8-bit built-in string can never match it.
    out.At(texts.KeySource(firstMissing), Severity::kNote, "key-bytes",
           "character " + DescribeCharacter(key, firstMissing) + " (" + CodePointName(CodePointAt(key, firstMissing)) +
               ") in a key is not in " + PageName(page) +
               ": an 8-bit built-in string in that code page cannot hold it and never matches this key; a "
               "Unicode program's wide strings, dialogs and menus (read as UTF-16) and a host that passes "
               "UTF-8 do");
  }
}

}  // namespace tkcheck
