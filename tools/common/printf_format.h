// The printf-style placeholders of a text, as the C and Windows
// formatting functions read them: '%', flags, width, precision (either may
// be '*'), a length modifier and the conversion letter. "%%" is a literal
// percent sign and no placeholder, and so is '%' after flags ("% %"). Self-contained: it knows nothing of
// language files or of how findings are reported.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tktext {

// What a conversion takes from the argument list.
enum class ArgumentKind {
  kNone,             // a placeholder that is not well formed
  kSignedInteger,    // d i
  kUnsignedInteger,  // o u x X
  kFloating,         // e E f F g G a A
  kCharacter,        // c
  kWideCharacter,    // C (the other width's character)
  kString,           // s
  kWideString,       // S (the other width's string)
  kCountedString,    // Z
  kPointer,          // p
  kWrittenCount,     // n
};

struct CConversion {
  size_t offset = 0;   // of the '%'
  size_t length = 0;   // bytes read as part of the placeholder, '%' included
  bool wellFormed = false;  // ends in a conversion letter
  bool positional = false;  // names its argument by number (%1$s)
  bool starWidth = false;   // the width is taken from an argument
  bool starPrecision = false;
  std::string lengthModifier;  // "", "hh", "h", "ll", "l", "L", "I64", "I32", "I", "z", "j" or "t"
  char letter = 0;             // the conversion letter, 0 when not well formed
  ArgumentKind kind = ArgumentKind::kNone;
};

// The placeholders of `text` in order, up to its first zero byte (where
// the formatting functions stop). A '%' that no conversion letter
// completes gives a placeholder that is not well formed, ending before
// the byte that spoils it; reading goes on at that byte.
std::vector<CConversion> ParseConversions(std::string_view text);

// True when the two take the same arguments: both well formed and not
// positional, with the same kind, length modifier and '*' width and
// precision. Flags, digits and the letter within a kind may differ, and
// so may an 'l' before a floating conversion, which changes nothing.
bool TakeSameArguments(const CConversion& a, const CConversion& b);

// True when every placeholder is well formed and none is positional.
bool AllPlain(const std::vector<CConversion>& conversions);

}  // namespace tktext
