/*
 * Reports at most one finding for a pair whose '%' placeholders do not match. The counts of '%'
 * signs are compared first, and a difference gives a warning and ends the check. With equal counts
 * above zero, both texts are parsed into conversions and compared index by index, and the first
 * two that do not take the same arguments give an error. The wording helpers cut their quotes out
 * of a text by a conversion's offset and length, so each conversion must be passed with the text
 * it was parsed from.
 */
#include "placeholder_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "escape.h"
#include "printf_format.h"
#include "utf8.h"

namespace tkcheck {

namespace {

using tktext::CConversion;

// Counts bytes, not placeholders: "%d" gives 1 and "100%%" gives 2.
size_t CountPercents(std::string_view text) {
  // The library counts up to the first zero on both sides.
  text = text.substr(0, text.find('\0'));
  return static_cast<size_t>(std::count(text.begin(), text.end(), '%'));
}

std::string Ordinal(size_t n) {
  const char* suffix = "th";
  // 11, 12 and 13 keep "th" in every hundred: 111 % 100 is 11, so 111th, but 21 gives 21st.
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

std::string Written(std::string_view text, const CConversion& c) { return QuoteText(text.substr(c.offset, c.length)); }

// A placeholder that is not well formed, with the character that spoils
// it: "% v", or '%' at the end of the text.
std::string Spoiled(std::string_view text, const CConversion& c) {
  size_t end = c.offset + c.length;
  if (end >= text.size() || text[end] == '\0')
    return QuoteText(text.substr(c.offset, c.length)) + " at the end of the text";
  // A byte that starts no UTF-8 character has length 0; the minimum of 1 still puts it in the
  // quote. For "%v" the conversion is "%" alone, end is 1, and "%v" is quoted.
  size_t length = std::max<size_t>(1, WellFormedLength(text, end));
  return QuoteText(text.substr(c.offset, c.length + length));
}

std::string Unnumbered(std::string_view text, const CConversion& c) {
  std::string written(text.substr(c.offset, c.length));
  // The position of '$' equals the number of characters between '%' and '$' inclusive of '$': in
  // "%2$s" it is 2, so "2$" goes and "%s" is left. The conversion must contain a '$'.
  return QuoteText(written.erase(1, written.find('$')));
}

std::string DescribeDifference(std::string_view builtIn, const std::vector<CConversion>& theirs,
                               std::string_view translation, const std::vector<CConversion>& mine, size_t k) {
  const std::string place = " (" + Ordinal(k + 1) + " placeholder)";
  // k is below the larger of the two sizes, so theirs[k] exists whenever mine has run out.
  if (k >= mine.size()) {
    return "the translation has " + Counted(mine.size(), "placeholder", "placeholders") + " and the built-in text " +
           std::to_string(theirs.size()) + ": it leaves out " + Written(builtIn, theirs[k]) + place +
           ", so the program's value for it is not shown";
  }
  const CConversion& c = mine[k];
  // Comes before the general mismatch because TakeSameArguments refuses a numbered conversion even
  // against an identical one.
  if (c.positional && c.wellFormed) {
    return Written(translation, c) +
           " names its argument by number, which the Windows formatting functions do not read: they fill "
           "placeholders in order; keep the built-in text's order and write " +
           Unnumbered(translation, c);
  }
  std::string counterpart = k < theirs.size() ? " where the built-in text has " + Written(builtIn, theirs[k]) + place
                                              : std::string();
  if (!c.wellFormed) {
    return Spoiled(translation, c) + " is no placeholder" +
           (k < theirs.size() ? counterpart + "; copy the built-in text's placeholder"
                              : " and the built-in text has " + Counted(theirs.size(), "placeholder", "placeholders") +
                                    " only; write %% for a percent sign");
  }
  if (k >= theirs.size()) {
    return Written(translation, c) + " has no counterpart in the built-in text, which has " +
           Counted(theirs.size(), "placeholder", "placeholders") +
           ": the program passes no argument for it, which garbles the text or crashes the program";
  }
  // Here both sides have a well formed conversion without a number, so what differs is the
  // argument, as with "%d" against "%s".
  return Written(translation, c) + counterpart +
         ": the program fills placeholders in order and passes this one an argument of another kind, which "
         "garbles the text or crashes the program";
}

void ReportConversions(const CPairTexts& texts, CDiagnosticSink& out) {
  std::string_view builtIn = texts.pair.key, translation = texts.pair.value;
  std::vector<CConversion> theirs = tktext::ParseConversions(builtIn);
  // A built-in text that no formatting function reads as such is no format.
  if (!tktext::AllPlain(theirs)) return;
  std::vector<CConversion> mine = tktext::ParseConversions(translation);
  // Equal '%' counts do not give equal sizes: "%d %d" and "100%%" have two signs each, but two
  // conversions and none. The larger size makes the loop reach left out and surplus ones.
  size_t count = std::max(theirs.size(), mine.size());
  for (size_t k = 0; k < count; ++k) {
    if (k < theirs.size() && k < mine.size() && tktext::TakeSameArguments(theirs[k], mine[k])) continue;
    uint32_t at = k < mine.size() ? texts.ValueSource(mine[k].offset) : texts.pair.valueStart;
    out.At(at, Severity::kError, "format", DescribeDifference(builtIn, theirs, translation, mine, k));
    // Going on could repeat the error for each later placeholder that one left out has shifted.
    return;
  }
}

}  // namespace

void ReportPlaceholders(const CPairTexts& texts, const CCheckSettings& settings, CDiagnosticSink& out) {
  size_t keyPercents = CountPercents(texts.pair.key);
  size_t valuePercents = CountPercents(texts.pair.value);
  if (valuePercents != keyPercents) {
    // The guard refuses the translation: it is never filled in.
    out.At(texts.pair.valueStart, Severity::kWarning, "placeholder",
           "the translation has " + Counted(valuePercents, "'%' sign", "'%' signs") + " and its built-in text " +
               std::to_string(keyPercents) +
               ": the library never uses this translation and shows the built-in text instead");
    return;
  }
  // The setting governs this comparison alone; the count warning above is given regardless of it.
  if (keyPercents > 0 && settings.On("format")) ReportConversions(texts, out);
}

}  // namespace tkcheck
