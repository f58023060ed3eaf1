#include "pair_checks.h"

#include <algorithm>
#include <map>
#include <vector>

#include "escape.h"
#include "quality.h"
#include "text_walk.h"
#include "utf8.h"

namespace tkcheck {

namespace {

std::string HexBytes(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

size_t CountPercents(std::string_view text) {
  // The library counts up to the first zero on both sides.
  text = text.substr(0, text.find('\0'));
  return static_cast<size_t>(std::count(text.begin(), text.end(), '%'));
}

void ReportKeyBytes(const CLoadedFile& file, const CParsedPairRecord& pair, CDiagnosticSink& out) {
  CWalkedText walked = WalkText(file.bytes, pair.keyStart, true);
  bool traced = walked.bytes == pair.key;
  for (size_t i = 0; i < pair.key.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(pair.key[i]);
    if (b < 0x80) continue;
    if (traced ? walked.convertedDash[i] : b == 0x96) continue;
    uint32_t offset = traced ? walked.sources[i] : pair.keyStart;
    std::string_view key(pair.key);
    if (key.substr(i, 3) == "\xE2\x80\x93") {
      out.At(offset, Severity::kWarning, "key-bytes",
             "en dash right after a backslash or a line continuation in a key: the library keeps its "
             "three bytes instead of the byte 0x96, so only a built-in text with these very bytes matches");
      return;
    }
    size_t length = WellFormedLength(key, i);
    std::string what = length == 0 ? DescribeCharacter(key, i)
                                   : "non-ASCII character " + DescribeCharacter(key, i) + " (bytes " +
                                         HexBytes(key.substr(i, length)) + ")";
    out.At(offset, Severity::kWarning, "key-bytes",
           what + " in a key: the library converts only the en dash, so only a built-in text with "
                  "these very bytes matches this key");
    return;
  }
}

void ReportValueEncoding(const CLoadedFile& file, const CParsedPairRecord& pair, CDiagnosticSink& out) {
  size_t bad = FirstIllFormed(pair.value);
  if (bad == std::string_view::npos) return;
  CWalkedText walked = WalkText(file.bytes, pair.valueStart, false);
  uint32_t offset = walked.bytes == pair.value ? walked.sources[bad] : pair.valueStart;
  out.At(offset, Severity::kWarning, "utf8",
         "the translation is not well-formed UTF-8 from here (" + DescribeCharacter(pair.value, bad) +
             "); the library shows U+FFFD in its place");
}

}  // namespace

// Duplicate keys: each occurrence names its neighbour, and the last one
// says that its value is the one used.
void ReportDuplicates(const CLoadedFile& file, CDiagnosticSink& out) {
  std::map<std::string, std::vector<size_t>> occurrences;
  for (size_t i = 0; i < file.pairs.size(); ++i) occurrences[file.pairs[i].key].push_back(i);
  for (const auto& [key, indexes] : occurrences) {
    if (indexes.size() < 2) continue;
    for (size_t n = 0; n < indexes.size(); ++n) {
      const CParsedPairRecord& pair = file.pairs[indexes[n]];
      if (n + 1 < indexes.size()) {
        uint32_t later = out.map().LineOf(file.pairs[indexes[n + 1]].keyStart);
        out.At(pair.keyStart, Severity::kWarning, "duplicate",
               "key " + QuoteText(key) + " is given again at line " + std::to_string(later) +
                   "; the library uses the later value");
      } else {
        uint32_t earlier = out.map().LineOf(file.pairs[indexes[n - 1]].keyStart);
        out.At(pair.keyStart, Severity::kWarning, "duplicate",
               "key " + QuoteText(key) + " was given before at line " + std::to_string(earlier) +
                   "; the library uses this later value");
      }
    }
  }
}

void ReportPair(const CLoadedFile& file, const CParsedPairRecord& pair, bool checkEncoding,
                const CCheckSettings& settings, CDiagnosticSink& out) {
  if (checkEncoding) {
    ReportKeyBytes(file, pair, out);
    ReportValueEncoding(file, pair, out);
  }
  size_t keyPercents = CountPercents(pair.key);
  if (pair.value.empty()) {
    out.At(pair.valueStart, Severity::kWarning, "empty",
           keyPercents == 0 ? "empty translation: the library finds it and gives no text at all for this "
                              "built-in text (dialogs and menus keep theirs)"
                            : "empty translation: the library shows the built-in text instead");
    return;
  }
  size_t valuePercents = CountPercents(pair.value);
  if (valuePercents != keyPercents) {
    out.At(pair.valueStart, Severity::kWarning, "placeholder",
           "the translation has " + Counted(valuePercents, "'%' sign", "'%' signs") + " and its built-in text " +
               std::to_string(keyPercents) + ": the library never uses this translation and shows the "
                                             "built-in text instead");
  }
  for (CQualityFinding& finding : CheckQuality(pair.key, pair.value, settings.quality)) {
    out.At(pair.valueStart, Severity::kWarning, NameOf(finding.check), std::move(finding.message), true);
  }
}

}  // namespace tkcheck
