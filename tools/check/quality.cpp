/*
 * Compares how a built-in text and its translation are written: mnemonic markers, accelerator,
 * outer whitespace and ending punctuation. CheckQuality runs the enabled checks in that order;
 * each takes the same feature from both texts with a helper and adds a finding when the results
 * differ. The helpers mostly return views into the text they are given, so that text must outlive
 * them. Messages are built as strings of their own and stay valid afterwards.
 */
#include "quality.h"

#include "escape.h"
#include "utf8.h"

namespace tkcheck {

// NameOf uses the enum value as the index here, so the rows must stay in the order of
// QualityCheck. A new check needs a row, a larger size, and a larger `enabled` array.
const CQualityCheckName kQualityChecks[4] = {
    {QualityCheck::kMnemonic, "mnemonic"},
    {QualityCheck::kAccelerator, "accelerator"},
    {QualityCheck::kWhitespace, "whitespace"},
    {QualityCheck::kPunctuation, "punctuation"},
};

const char* NameOf(QualityCheck check) { return kQualityChecks[static_cast<int>(check)].name; }

namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view LeadingWhitespace(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && IsWhitespace(text[n])) ++n;
  return text.substr(0, n);
}

// For a text of whitespace only, n reaches 0 and the whole text is returned, just as
// LeadingWhitespace does.
std::string_view TrailingWhitespace(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsWhitespace(text[n - 1])) --n;
  return text.substr(n);
}

// The text after the first tab, when there is any.
std::string_view Accelerator(std::string_view text) {
  size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return {};
  std::string_view rest = text.substr(tab + 1);
  // A tab with nothing but whitespace after it counts as no accelerator: "Open\tCtrl+O" gives
  // "Ctrl+O", "Open\t " gives an empty view.
  return rest.size() == LeadingWhitespace(rest).size() ? std::string_view() : rest;
}

std::string Describe(std::string_view part) { return part.empty() ? "none" : QuoteText(part); }

// A form to look for at the end of a text, and the plain form it counts as. Two texts agree when
// their meanings are equal, whatever bytes they use.
struct CPunctuation {
  const char* bytes;
  const char* meaning;
};
// Longest forms first: "..." before ".".
const CPunctuation kEndings[] = {
    {"...", "..."}, {"\xE2\x80\xA6", "..."},  // U+2026
    {":", ":"},     {"\xEF\xBC\x9A", ":"},    // U+FF1A
    {"?", "?"},     {"\xEF\xBC\x9F", "?"},    // U+FF1F
    {"\xD8\x9F", "?"},                        // U+061F
    {"\xCD\xBE", "?"},                        // U+037E
    {"!", "!"},     {"\xEF\xBC\x81", "!"},    // U+FF01
    {".", "."},     {"\xE3\x80\x82", "."},    // U+3002
    {"\xEF\xBC\x8E", "."},                    // U+FF0E
    {"\xE0\xA5\xA4", "."},                    // U+0964
};

}  // namespace

size_t CountMnemonics(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (i + 1 < text.size() && text[i + 1] == '&') {
      // Steps over the second '&' of a pair, which would otherwise be taken for a marker. In
      // "&&&File" the first two are skipped and the third counts, giving 1; a single '&' at the
      // very end counts too.
      ++i;
    } else {
      ++count;
    }
  }
  return count;
}

// Invisible marks of writing direction that right-to-left translations put
// at the ends of texts: LRM, RLM and ALM.
const std::string_view kDirectionMarks[] = {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xD8\x9C"};

std::string_view WithoutTrailingDirectionMarks(std::string_view text) {
  // One pass tries the marks in a fixed order, so a mixed run can need several: with LRM then RLM
  // at the end, the first pass removes RLM and the second LRM. The loop ends after a pass that
  // removes nothing.
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view mark : kDirectionMarks) {
      if (text.size() >= mark.size() && text.substr(text.size() - mark.size()) == mark) {
        text.remove_suffix(mark.size());
        stripped = true;
      }
    }
  }
  return text;
}

std::string EndingPunctuation(std::string_view text) {
  // The order matters: the accelerator hides the label's end, and whitespace may hide a direction
  // mark. "Open...\tCtrl+O" is cut to "Open..." and gives "...".
  text = text.substr(0, text.find('\t'));
  text.remove_suffix(TrailingWhitespace(text).size());
  text = WithoutTrailingDirectionMarks(text);
  for (const CPunctuation& ending : kEndings) {
    std::string_view form(ending.bytes);
    if (text.size() >= form.size() && text.substr(text.size() - form.size()) == form) return ending.meaning;
  }
  return {};
}

// Gives up to five findings, since whitespace can add one for each end, and an empty list when
// nothing differs.
std::vector<CQualityFinding> CheckQuality(std::string_view builtIn, std::string_view translation,
                                          const bool enabled[4]) {
  std::vector<CQualityFinding> findings;
  const auto report = [&](QualityCheck check, std::string message) {
    findings.push_back({check, std::move(message)});
  };

  if (enabled[static_cast<int>(QualityCheck::kMnemonic)]) {
    size_t a = CountMnemonics(builtIn), b = CountMnemonics(translation);
    if (a != b) {
      report(QualityCheck::kMnemonic, "the built-in text has " + std::to_string(a) +
                                          " '&' mnemonic marker" + (a == 1 ? "" : "s") +
                                          " and the translation " + std::to_string(b) +
                                          " ('&&' is a literal ampersand)");
    }
  }
  if (enabled[static_cast<int>(QualityCheck::kAccelerator)]) {
    std::string_view a = Accelerator(builtIn), b = Accelerator(translation);
    // Only presence is compared, so "Ctrl+O" translated as "Strg+O" gives no finding.
    if (a.empty() != b.empty()) {
      report(QualityCheck::kAccelerator,
             a.empty() ? "the translation has the accelerator " + QuoteText(b) +
                             " after a tab and the built-in text none"
                       : "the built-in text has the accelerator " + QuoteText(a) +
                             " after a tab and the translation none");
    }
  }
  if (enabled[static_cast<int>(QualityCheck::kWhitespace)]) {
    std::string_view a = LeadingWhitespace(builtIn), b = LeadingWhitespace(translation);
    if (a != b) {
      report(QualityCheck::kWhitespace,
             "leading whitespace differs: " + Describe(a) + " in the built-in text, " + Describe(b) +
                 " in the translation");
    }
    // A text of whitespace only has it all as leading whitespace.
    a = a.size() == builtIn.size() ? std::string_view() : TrailingWhitespace(builtIn);
    // Without this, two spaces against an empty translation would be reported at both ends; now
    // only the leading difference is.
    b = b.size() == translation.size() ? std::string_view() : TrailingWhitespace(translation);
    if (a != b) {
      report(QualityCheck::kWhitespace,
             "trailing whitespace differs: " + Describe(a) + " in the built-in text, " + Describe(b) +
                 " in the translation");
    }
  }
  if (enabled[static_cast<int>(QualityCheck::kPunctuation)]) {
    std::string a = EndingPunctuation(builtIn), b = EndingPunctuation(translation);
    if (a != b) {
      report(QualityCheck::kPunctuation, "ending punctuation differs: " + Describe(a) +
                                             " in the built-in text, " + Describe(b) + " in the translation");
    }
  }
  return findings;
}

}  // namespace tkcheck
