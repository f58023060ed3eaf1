/*
 * Compares the pieces that zero bytes separate in a key and its translation, and reports at most
 * one finding a pair. The tests go from coarse to fine: zeros in the translation alone, different
 * numbers of pieces, then a piece that is empty on one side only. The last test indexes both lists
 * together and so relies on the counts being equal.
 */
#include "piece_checks.h"

#include <string>
#include <vector>

#include "escape.h"

namespace tkcheck {

namespace {

// A text with n zero bytes gives n + 1 pieces, so one that ends in a zero has an empty last piece.
// The views point into `text`, and ReportPieces computes offsets from their addresses.
std::vector<std::string_view> Pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    size_t zero = text.find('\0', start);
    pieces.push_back(text.substr(start, zero == std::string_view::npos ? std::string_view::npos : zero - start));
    if (zero == std::string_view::npos) return pieces;
    start = zero + 1;
  }
}

std::string PieceCount(size_t n) { return Counted(n, "piece", "pieces"); }

}  // namespace

void ReportPieces(const CPairTexts& texts, CDiagnosticSink& out) {
  std::string_view key = texts.pair.key, value = texts.pair.value;
  if (key.find('\0') == std::string_view::npos && value.find('\0') == std::string_view::npos) return;
  std::vector<std::string_view> theirs = Pieces(key), mine = Pieces(value);
  size_t firstZero = value.find('\0');
  uint32_t at = firstZero == std::string_view::npos ? texts.pair.valueStart : texts.ValueSource(firstZero);

  // The key has no zero byte, so after the return above the translation must have one.
  if (theirs.size() == 1) {
    out.At(at, Severity::kWarning, "pieces",
           "the translation holds a zero byte (\\0) and its built-in text none: a program shows only what comes "
           "before it, " + QuoteText(mine[0]));
    return;
  }
  const std::string keyNote = "; only a program that passes the built-in text with its length finds this key";
  if (mine.size() != theirs.size()) {
    out.At(at, Severity::kWarning, "pieces",
           "the built-in text has " + PieceCount(theirs.size()) + " between zero bytes (\\0), the translation " +
               std::to_string(mine.size()) +
               ": a program that reads them one by one (a file dialog's filter: a name, then its pattern) finds "
               "them out of step; give the translation as many pieces" + keyNote);
    return;
  }
  for (size_t i = 0; i < theirs.size(); ++i) {
    if (theirs[i].empty() == mine[i].empty()) continue;
    // The piece's place: the zero that ends the one before it.
    size_t offset = static_cast<size_t>(mine[i].data() - value.data());
    // The first piece has no zero before it, and offset - 1 would wrap around. In a\0\0b the empty
    // second piece starts at offset 2, so the finding stands at the zero at offset 1.
    out.At(i == 0 ? texts.pair.valueStart : texts.ValueSource(offset - 1), Severity::kWarning, "pieces",
           "piece " + std::to_string(i + 1) + " of " + std::to_string(theirs.size()) + " between zero bytes (\\0) is " +
               (mine[i].empty() ? "empty in the translation and not in the built-in text"
                                : "empty in the built-in text and not in the translation") +
               ": a program that reads the pieces one by one ends the list there or reads past its end" + keyNote);
    return;
  }
}

}  // namespace tkcheck
