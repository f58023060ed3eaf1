#include "printf_format.h"

#include <cstring>

namespace tktext {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

ArgumentKind KindOf(char letter) {
  switch (letter) {
    case 'd': case 'i': return ArgumentKind::kSignedInteger;
    case 'o': case 'u': case 'x': case 'X': return ArgumentKind::kUnsignedInteger;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': return ArgumentKind::kFloating;
    case 'c': return ArgumentKind::kCharacter;
    case 'C': return ArgumentKind::kWideCharacter;
    case 's': return ArgumentKind::kString;
    case 'S': return ArgumentKind::kWideString;
    case 'Z': return ArgumentKind::kCountedString;
    case 'p': return ArgumentKind::kPointer;
    case 'n': return ArgumentKind::kWrittenCount;
    default: return ArgumentKind::kNone;
  }
}

// Longest first, so that "hh" is not read as "h" and "I64" not as "I".
const char* const kLengthModifiers[] = {"hh", "h", "ll", "l", "L", "I64", "I32", "I", "z", "j", "t"};

// Reads one placeholder whose '%' is at `start`; `end` is where the text
// stops for the formatting functions.
CConversion ReadConversion(std::string_view text, size_t start, size_t end) {
  CConversion c;
  c.offset = start;
  size_t i = start + 1;
  const auto at = [&](size_t n) { return n < end ? text[n] : '\0'; };

  size_t digits = i;
  while (IsDigit(at(digits))) ++digits;
  if (digits > i && at(digits) == '$' && at(i) != '0') {
    c.positional = true;
    i = digits + 1;
  }
  while (at(i) != '\0' && std::strchr("-+ #0", at(i)) != nullptr) ++i;
  if (at(i) == '*') {
    c.starWidth = true;
    ++i;
  } else {
    while (IsDigit(at(i))) ++i;
  }
  if (at(i) == '.') {
    ++i;
    if (at(i) == '*') {
      c.starPrecision = true;
      ++i;
    } else {
      while (IsDigit(at(i))) ++i;
    }
  }
  for (const char* modifier : kLengthModifiers) {
    size_t n = std::strlen(modifier);
    if (i + n <= end && text.compare(i, n, modifier) == 0) {
      c.lengthModifier = modifier;
      i += n;
      break;
    }
  }
  ArgumentKind kind = KindOf(at(i));
  if (kind != ArgumentKind::kNone) {
    c.letter = at(i);
    c.kind = kind;
    c.wellFormed = true;
    ++i;
  }
  c.length = i - start;
  return c;
}

// "%%", or flags between the two ('% %'): both runtimes write one percent
// sign and take no argument. The length read, or 0.
size_t LiteralPercentLength(std::string_view text, size_t start, size_t end) {
  size_t i = start + 1;
  while (i < end && std::strchr("-+ #0", text[i]) != nullptr) ++i;
  return i < end && text[i] == '%' ? i + 1 - start : 0;
}

// The modifier as far as it changes the argument: 'l' before a floating
// conversion is the same double as none.
std::string_view ArgumentModifier(const CConversion& c) {
  if (c.kind == ArgumentKind::kFloating && c.lengthModifier == "l") return {};
  return c.lengthModifier;
}

}  // namespace

std::vector<CConversion> ParseConversions(std::string_view text) {
  std::vector<CConversion> conversions;
  size_t end = text.find('\0');
  if (end == std::string_view::npos) end = text.size();
  size_t i = 0;
  while (i < end) {
    if (text[i] != '%') {
      ++i;
    } else if (size_t percent = LiteralPercentLength(text, i, end)) {
      i += percent;
    } else {
      conversions.push_back(ReadConversion(text, i, end));
      i += conversions.back().length;
    }
  }
  return conversions;
}

bool TakeSameArguments(const CConversion& a, const CConversion& b) {
  return a.wellFormed && b.wellFormed && !a.positional && !b.positional && a.kind == b.kind &&
         ArgumentModifier(a) == ArgumentModifier(b) && a.starWidth == b.starWidth && a.starPrecision == b.starPrecision;
}

bool AllPlain(const std::vector<CConversion>& conversions) {
  for (const CConversion& c : conversions) {
    if (!c.wellFormed || c.positional) return false;
  }
  return true;
}

}  // namespace tktext
