/*
 * Turns one language file into a report. The file is loaded first, and a failed load ends with a
 * single finding. Otherwise the findings on size, encoding, parsing and pairs go through one sink
 * into the report, the distinct keys are listed, and only then are switched-off findings dropped
 * and the rest sorted by position.
 */
#include "file_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "diagnostic_sink.h"
#include "code_page.h"
#include "dictionary/file_reader.h"
#include "encoding_detection.h"
#include "escape.h"
#include "library_load.h"
#include "line_ends.h"
#include "pair_checks.h"
#include "parse_messages.h"
#include "progress.h"
#include "text_walk.h"
#include "utf8.h"

namespace tkcheck {

namespace {

// An empty file counts as read but not as loaded, and is the one failure that keeps a position;
// the others leave `read` false.
void ReportUnread(CFileReport& report, ReadFailure failure) {
  CDiagnostic d;
  d.path = report.path;
  d.severity = Severity::kError;
  d.check = "read";
  switch (failure) {
    case ReadFailure::kEmpty:
      d.message = "the file is empty; the library refuses to load it";
      report.read = true;  // read, and found wanting
      break;
    case ReadFailure::kMissing: d.message = "cannot read the file: it does not exist"; break;
    case ReadFailure::kDirectory: d.message = "cannot read the file: it is a directory"; break;
    default: d.message = "cannot read the file: it cannot be opened for reading"; break;
  }
  if (failure != ReadFailure::kEmpty) d.message += "; the library refuses to load it";
  d.hasPosition = failure == ReadFailure::kEmpty;
  report.diagnostics.push_back(std::move(d));
}

}  // namespace

CFileReport CheckLanguageFile(const std::string& path, const CCheckSettings& settings) {
  CFileReport report;
  report.path = path == kStandardInput ? kStandardInputName : path;
  CLoadedFile file = LoadLikeTheLibrary(path);
  if (file.failure != ReadFailure::kNone) {
    ReportUnread(report, file.failure);
    return report;
  }
  report.read = true;
  report.loaded = true;
  report.entries = file.entries;
  report.aliases = file.aliases;
  report.progress = CountProgress(file);
  // Moved out of `file`, so nothing below may count on file.dictionary; the later steps still need
  // its bytes and pairs.
  report.dictionary = std::move(file.dictionary);
  CDiagnosticSink out(report, file.bytes, file.firstByte, settings.columns);

  if (file.fileSize > tk::kMaxLanguageFileBytes) {
    // Placed at the end of the bytes that were read, where the ignored part begins. A file 5 bytes
    // over the limit is reported with 5 remaining.
    out.At(static_cast<uint32_t>(file.bytes.size()), Severity::kError, "size",
           "the file is " + std::to_string(file.fileSize) + " bytes and the library reads only the first " +
               std::to_string(tk::kMaxLanguageFileBytes) + " (16 MiB): it ignores the remaining " +
               std::to_string(file.fileSize - tk::kMaxLanguageFileBytes) + " bytes, from here on");
  }

  CEncodingError encoding;
  bool notUtf8 = FindEncodingError(file.bytes, file.entries, encoding);
  // Only an encoding error marked as wide makes the file no text; a stray 8-bit byte still gets
  // the full set of checks.
  report.notText = notUtf8 && encoding.wide;
  if (report.notText) {
    // Its zero bytes are parse errors nearly everywhere: named once instead.
    out.At(0, Severity::kError, "encoding", encoding.message);
  } else {
    for (const tk::CParseError& error : file.errors) {
      out.At(ErrorOffset(error), Severity::kError, "parse", DescribeParseError(error, file.bytes, out.map()));
    }
    ReportTakenTranslations(file, out);
    ReportCarriageReturnLineEnds(file, out);
    bool eightBit = notUtf8;  // named once: every pair would show it
    if (eightBit) out.At(encoding.offset, Severity::kError, "encoding", encoding.message);
    ReportDuplicates(file, out);
    tktext::CCodePage page(settings.codePage);
    for (const CParsedPairRecord& pair : file.pairs) ReportPair(file, pair, !eightBit, settings, page, out);
  }

  // This count runs before switched-off findings are removed, so a hidden error still keeps this
  // message away.
  if (file.entries == 0 && report.Count(Severity::kError) == 0) {
    // Nothing says why: the file holds nothing that could be an entry.
    out.At(file.firstByte, Severity::kError, "entries",
           "the library finds no entry in this file: it holds only comments and whitespace, so it translates "
           "nothing");
  }

  std::map<std::string, bool> seen;
  for (const CParsedPairRecord& pair : file.pairs) {
    // emplace succeeds only for a key's first occurrence, so a duplicate adds no second entry and
    // the listed position is the first one.
    if (seen.emplace(pair.key, true).second) {
      report.keys.push_back(
          {pair.key, WalkText(file.bytes, pair.keyStart, false).bytes, out.map().PositionOf(pair.keyStart)});
    }
  }
  // Findings that are not switchable stay whatever the settings say.
  report.diagnostics.erase(std::remove_if(report.diagnostics.begin(), report.diagnostics.end(),
                                          [&](const CDiagnostic& d) { return d.switchable && !settings.On(d.check); }),
                           report.diagnostics.end());
  // The checks run one after another, so their findings arrive out of file order. A stable sort
  // keeps findings at the same position in the order they were added.
  std::stable_sort(report.diagnostics.begin(), report.diagnostics.end(),
                   [](const CDiagnostic& a, const CDiagnostic& b) {
                     return a.position.line != b.position.line ? a.position.line < b.position.line
                                                               : a.position.column < b.position.column;
                   });
  return report;
}

}  // namespace tkcheck
