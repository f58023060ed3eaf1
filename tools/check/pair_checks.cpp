/*
 * Reports what is wrong with parsed pairs. Two checks look across the whole file, for translations
 * taken from a later line and for repeated keys, while ReportPair takes one pair, retraces both
 * its texts through the file and runs the single-pair checks in turn, stopping early at an empty
 * translation. Line numbers in the messages come from the sink's own map, so the sink must belong
 * to the same file as the pairs.
 */
#include "pair_checks.h"

#include <map>
#include <vector>

#include "escape.h"
#include "key_checks.h"
#include "pair_texts.h"
#include "piece_checks.h"
#include "placeholder_checks.h"
#include "text_walk.h"
#include "quality.h"
#include "unknown_escapes.h"
#include "utf8.h"

namespace tkcheck {

namespace {

void ReportValueEncoding(const CPairTexts& texts, CDiagnosticSink& out) {
  // This offset counts decoded bytes. Escapes are longer in the file than in the text, so
  // ValueSource has to translate it.
  size_t bad = FirstIllFormed(texts.pair.value);
  if (bad == std::string_view::npos) return;
  out.At(texts.ValueSource(bad), Severity::kWarning, "utf8",
         "the translation is not well-formed UTF-8 from here (" + DescribeCharacter(texts.pair.value, bad) +
             "); the library shows U+FFFD in its place");
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void ReportTakenTranslations(const CLoadedFile& file, CDiagnosticSink& out) {
  std::string_view bytes = file.bytes;
  for (const CParsedPairRecord& pair : file.pairs) {
    uint32_t equals = pair.valueStart;
    while (equals > pair.keyStart && bytes[equals - 1] != '=') --equals;
    if (equals == pair.keyStart) continue;
    // The search stopped one past the '='; this steps onto it.
    --equals;
    uint32_t valueLine = out.map().LineOf(pair.valueStart);
    if (out.map().LineOf(equals) == valueLine) continue;
    // The value stands on a later line: it is the key of an entry when an
    // '=' follows it there.
    size_t next = pair.valueEnd + 1;
    while (next < bytes.size() && (bytes[next] == ' ' || bytes[next] == '\t')) ++next;
    if (next >= bytes.size() || bytes[next] != '=') continue;
    std::string lost = "the entry " + QuoteText(pair.value);
    // Stops at the line's end, so a text on a following line is not taken for the lost
    // translation. If none is found, the message names the key alone.
    size_t quote = next + 1;
    while (quote < bytes.size() && IsSpace(bytes[quote]) && bytes[quote] != '\n') ++quote;
    if (quote < bytes.size() && bytes[quote] == '"')
      lost += " = " + QuoteText(WalkText(bytes, static_cast<uint32_t>(quote), false).bytes);
    out.At(equals, Severity::kError, "parse",
           "no translation after '=': the library takes the text on line " + std::to_string(valueLine) +
               ", " + QuoteText(pair.value) + ", as the translation of " + QuoteText(pair.key) + ", and loses " +
               lost + " of line " + std::to_string(valueLine) + "; write the translation after the '='");
  }
}

void ReportDuplicates(const CLoadedFile& file, CDiagnosticSink& out) {
  std::map<std::string, std::vector<size_t>> occurrences;
  for (size_t i = 0; i < file.pairs.size(); ++i) occurrences[file.pairs[i].key].push_back(i);
  for (const auto& [key, indexes] : occurrences) {
    for (size_t n = 1; n < indexes.size(); ++n) {
      const CParsedPairRecord& pair = file.pairs[indexes[n]];
      const CParsedPairRecord& earlier = file.pairs[indexes[n - 1]];
      std::string before = "key " + QuoteText(key) + " was given before at line " +
                           std::to_string(out.map().LineOf(earlier.keyStart));
      if (pair.value == earlier.value) {
        out.At(pair.keyStart, Severity::kNote, "duplicate", before + " with the same translation");
      } else if (n + 1 == indexes.size()) {
        out.At(pair.keyStart, Severity::kWarning, "duplicate", before + "; the library uses this later value");
      } else {
        out.At(pair.keyStart, Severity::kWarning, "duplicate",
               before + "; a later entry at line " +
                   std::to_string(out.map().LineOf(file.pairs[indexes.back()].keyStart)) + " overrides both");
      }
    }
  }
}

void ReportPair(const CLoadedFile& file, const CParsedPairRecord& pair, bool checkEncoding,
                const CCheckSettings& settings, const tktext::CCodePage& page, CDiagnosticSink& out) {
  CPairTexts texts(file, pair);
  ReportUnknownEscapes(file.bytes, texts.key, out);
  ReportUnknownEscapes(file.bytes, texts.value, out);
  if (checkEncoding) {
    ReportKeyCharacters(texts, page, out);
    ReportValueEncoding(texts, out);
  }
  // An empty translation would count as a single empty piece; the finding below covers it better.
  if (!pair.value.empty()) ReportPieces(texts, out);
  if (pair.value.empty()) {
    // Only the key up to its first zero byte decides which message applies.
    bool keyHasPercent = pair.key.substr(0, pair.key.find('\0')).find('%') != std::string::npos;
    out.At(pair.valueStart, Severity::kWarning, "empty",
           !keyHasPercent ? "empty translation: the library finds it and gives no text at all for this "
                            "built-in text (dialogs and menus keep theirs)"
                          : "empty translation: the library shows the built-in text instead");
    return;
  }
  ReportPlaceholders(texts, settings, out);
  bool quality[4];
  // Indexed by the check's enum value. The array starts unset, so kQualityChecks has to name each
  // of the four checks.
  for (const CQualityCheckName& check : kQualityChecks) quality[static_cast<int>(check.check)] = settings.On(check.name);
  for (CQualityFinding& finding : CheckQuality(pair.key, pair.value, quality)) {
    out.At(pair.valueStart, Severity::kWarning, NameOf(finding.check), std::move(finding.message));
  }
}

}  // namespace tkcheck
