/*
 * Turns the spelling of a string token into text by feeding a CLiteralBuilder one source byte or
 * escape at a time, in the encoding of the token's code page, and then judging the result. Decode
 * does this work and reports through Report, which turns an index in the spelling into a place in
 * the token's file. WarnCodePage goes through Report too, but speaks once per file for the life of
 * the decoder, because it shares the set warnedFiles_ across calls.
 */
#include "rc_string.h"

namespace tkextract {

namespace {

using tklang::Encoding;
using tklang::Severity;

// The -1 for anything that is no hex digit lets Decode use one test, at least 0 and below the
// base, for octal and hex alike.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void CRcStringDecoder::Report(const CRcToken& token, size_t index, Severity severity, const std::string& message) {
  const CRcFile& file = *files_[token.origin.file];
  // An index into a synthetic token's spelling is no distance in the file, so its reports all
  // point at the token's origin.
  uint32_t offset = token.origin.offset + (token.synthetic ? 0 : static_cast<uint32_t>(index));
  file.Report(out_, offset, ColumnEncodingOf(file), severity, message);
}

void CRcStringDecoder::WarnCodePage(const CRcToken& token, size_t index) {
  const CRcFile& file = *files_[token.origin.file];
  // The insert comes last, so a file is marked only when the warning is really given.
  if (!file.looksLikeUtf8() || !warnedFiles_.insert(token.origin.file).second) return;
  Report(token, index, Severity::kWarning,
         std::string(file.hasByteOrderMark() ? "this file begins with a UTF-8 byte-order mark and is saved as UTF-8"
                                             : "this file is saved as UTF-8") +
             ", but with no #pragma code_page(65001) before this string the resource compiler reads it in code page "
             "1252, and the program shows mojibake (\xC3\x83\xC2\xA9 for \xC3\xA9); add #pragma code_page(65001) at "
             "the top (the texts are taken as the resource compiler takes them)");
}

bool CRcStringDecoder::Decode(const CRcToken& token, CDecodedText& text, bool quiet) {
  const std::string& s = token.spelling;
  // A spelling that does not begin with the quotation mark has a one-letter prefix, so the text of
  // L"ab" begins at index 2 and that of "ab" at 1.
  bool wide = !s.empty() && s[0] != '"';
  size_t pos = wide ? 2 : 1;
  // The closing mark is left out: "ab" has 4 bytes, and the loop reads indexes 1 and 2. A broken
  // token is read to its last byte.
  size_t end = token.broken ? s.size() : s.size() - 1;
  Encoding encoding = Encoding::kCp1252;
  bool unsupported = false;
  bool utf16Script = token.codePage == 1200;
  if (utf16Script) {
    encoding = Encoding::kUtf8;
  } else if (token.codePage != 0 && !tklang::EncodingOfCodePage(token.codePage, encoding)) {
    // Not yet a failure: a string with only ASCII source bytes still decodes, and the error waits
    // for a byte from 0x80 up.
    unsupported = true;
  }
  // In a UTF-16 script a numeric escape of an 8-bit string is a byte of
  // code page 1252; elsewhere it is a byte like the script's own.
  CLiteralBuilder builder(encoding, utf16Script ? CLiteralBuilder::EscapeBytes::kHostCodePage
                                                : CLiteralBuilder::EscapeBytes::kLikeSourceBytes);
  bool nonAscii = false;
  size_t firstNonAscii = 0;
  // Gives 0 past the end, so the loop can look one byte ahead without a check.
  const auto at = [&](size_t i) -> unsigned char { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  while (pos < end) {
    unsigned char c = at(pos);
    uint32_t index = static_cast<uint32_t>(pos);
    if (c == '"' && at(pos + 1) == '"') {
      builder.Character('"', index);
      pos += 2;
      continue;
    }
    // A backslash that is the last byte before `end` begins no escape and goes on as an ordinary
    // byte.
    if (c == '\\' && pos + 1 < end) {
      unsigned char e = at(pos + 1);
      // Pairs of the letter after the backslash and the character it gives, hence the step of 2.
      const char* simple = "n\nr\rt\ta\bb\bf\fv\v\\\\\"\"''??";
      bool done = false;
      for (const char* p = simple; *p != 0; p += 2) {
        if (e == static_cast<unsigned char>(p[0])) {
          builder.Character(static_cast<unsigned char>(p[1]), index);
          pos += 2;
          done = true;
          break;
        }
      }
      if (done) continue;
      // Up to `most` digits of `base` from `from`: a character of a wide
      // string, a byte of an 8-bit one.
      const auto numeric = [&](size_t from, int base, int most) {
        // The base ends an octal number early: \18 is the character 1 followed by the text 8.
        const auto digit = [&](size_t i) { return i < end && HexValue(at(i)) >= 0 && HexValue(at(i)) < base; };
        unsigned value = 0;
        size_t i = from;
        for (int digits = 0; digits < most && digit(i); ++digits, ++i)
          value = value * static_cast<unsigned>(base) + static_cast<unsigned>(HexValue(at(i)));
        pos = i;
        if (wide) {
          builder.Character(static_cast<char32_t>(value), index);
        } else {
          // Three octal digits can exceed a byte: \777 is 511, and the mask keeps 255.
          builder.EscapeByte(static_cast<unsigned char>(value & 0xFF), index);
        }
      };
      if (e >= '0' && e <= '7') {
        numeric(pos + 1, 8, 3);
        continue;
      }
      if ((e == 'x' || e == 'X') && pos + 2 < end && HexValue(at(pos + 2)) >= 0) {
        numeric(pos + 2, 16, wide ? 4 : 2);
        continue;
      }
      // Only the backslash is consumed, so the next byte is read afresh. \x without a hex digit
      // after it ends here too.
      if (!quiet) Report(token, index, Severity::kWarning, "unknown escape in a string: the backslash is kept as text");
      builder.SourceByte('\\', index);
      ++pos;
      continue;
    }
    if (c >= 0x80 && !nonAscii) {
      nonAscii = true;
      firstNonAscii = pos;
    }
    builder.SourceByte(c, index);
    ++pos;
  }
  uint32_t bad = 0;
  bool wellFormed = builder.Finish(text, bad);
  text.wide = wide;
  // Finish has already filled `text` by now; a broken token returns false without a report from
  // here.
  if (token.broken) return false;
  // Tested before well-formedness, so that the message names the code page.
  if (unsupported && nonAscii) {
    if (!quiet)
      Report(token, 0, Severity::kError,
             "this string is left out: it is in code page " + std::to_string(token.codePage) +
                 ", which is not supported");
    return false;
  }
  if (!wellFormed) {
    if (!quiet)
      Report(token, bad, Severity::kError, "this string is not well-formed UTF-8 (the script's code page is 65001)");
    return false;
  }
  if (!quiet && builder.NotCharacter() != std::string::npos) {
    Report(token, builder.NotCharacter(), Severity::kWarning,
           "this escape gives no character (a lone surrogate, or above U+10FFFF); U+FFFD stands for it");
  }
  // Skipped when quiet, so a quiet pass does not use up the file's one warning.
  if (!quiet && nonAscii && token.codePage == 0) WarnCodePage(token, firstNonAscii);
  return true;
}

}  // namespace tkextract
