#include "line_ends.h"

#include <new>
#include <string>

#include "carriage_returns.h"
#include "dictionary/parser.h"
#include "language_reader.h"

namespace tkcheck {

namespace {

// Counts the pairs and finds the first comment or skipped line that runs
// on over a bare CR, in the parse of `bytes` as they stand.
class CLineEndConsumer final : public tk::CParseConsumer {
 public:
  explicit CLineEndConsumer(std::string_view original) : original_(original) {}
  void OnPair(const tk::CParsedPair&) override { ++pairs; }
  void OnError(const tk::CParseError& error) override { Note(error.offset, error.resumeAt); }
  void OnComment(uint32_t start, uint32_t end) override { Note(start, end); }

  uint64_t pairs = 0;
  uint32_t runOn = tk::kNoOffset;  // where the first line that runs on over a CR begins

 private:
  void Note(uint32_t start, uint32_t end) {
    if (runOn != tk::kNoOffset || start >= end || start >= original_.size()) return;
    uint32_t at = 0, lines = 0;
    if (tklang::FindLinesInComment(original_.substr(start, end - start), at, lines)) runOn = start;
  }
  std::string_view original_;
};

uint64_t Parse(std::string bytes, tk::CParseConsumer& consumer) {
  uint32_t size = static_cast<uint32_t>(bytes.size());
  bytes.push_back('\0');  // the parser may look at the byte after the data
  if (!tk::ParseLanguageBytes(&bytes[0], size, consumer).ok()) throw std::bad_alloc();
  return size;
}

}  // namespace

void ReportCarriageReturnLineEnds(const CLoadedFile& file, CDiagnosticSink& out) {
  std::string_view bytes = file.bytes;
  std::string asLines = tklang::WithLineFeeds(file.bytes);
  if (asLines == bytes) return;  // no CR alone
  CLineEndConsumer library(bytes), withCarriageReturns(asLines);
  Parse(std::string(bytes), library);
  Parse(asLines, withCarriageReturns);
  if (withCarriageReturns.pairs <= library.pairs || library.runOn == tk::kNoOffset) return;
  uint64_t lost = withCarriageReturns.pairs - library.pairs;
  out.At(library.runOn, Severity::kError, "line-ends",
         "the lines of this file end in CR alone (old Mac line ends), and the library ends a comment, or the rest "
         "of a line it passes over, only at LF: from here it passes over " +
             Counted(lost, "entry", "entries") + " of the " + std::to_string(withCarriageReturns.pairs) +
             " the file holds; save it with LF or CR LF line ends");
}

}  // namespace tkcheck
