/*
 * Decides from the bytes alone whether a file is something other than UTF-8, and words that as a
 * single error. NameWideEncoding looks for byte-order marks and patterns of zero bytes,
 * LooksEightBit weighs stray bytes against multi-byte characters, and FindEncodingError tries them
 * in that order. ReportEncodingError adds the entry count and the position for tools that rewrite
 * files.
 */
#include "encoding_detection.h"

#include <algorithm>
#include <cstddef>

#include "diagnostics.h"
#include "dictionary/file_reader.h"
#include "dictionary/parser.h"
#include "escape.h"
#include "source_map.h"
#include "utf8.h"

namespace tkcheck {

namespace {
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Nine tenths, in whole numbers: 9 of 10 passes, 8 of 10 does not. 0 of 0 passes too, so callers
// must rule out an empty sample first.
bool Mostly(size_t count, size_t of) { return count * 10 >= of * 9; }

std::string Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Counts the pairs and ignores parse errors, since the one encoding error is reported in their
// place.
class CEntryCounter final : public tk::CParseConsumer {
 public:
  void OnPair(const tk::CParsedPair&) override { ++entries; }
  void OnError(const tk::CParseError&) override {}
  uint64_t entries = 0;
};
}  // namespace

std::string NameWideEncoding(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The UTF-32 mark must be tried before the UTF-16 one, which is its first two bytes. The sv
  // suffix keeps the zero bytes in the literals; without it the second prefix would be empty and
  // match any file.
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv)) return "saved as UTF-32 (little-endian, with a byte-order mark)";
  if (StartsWith(bytes, "\0\0\xFE\xFF"sv)) return "saved as UTF-32 (big-endian, with a byte-order mark)";
  if (StartsWith(bytes, "\xFF\xFE"sv)) return "saved as UTF-16 (little-endian, with a byte-order mark)";
  if (StartsWith(bytes, "\xFE\xFF"sv)) return "saved as UTF-16 (big-endian, with a byte-order mark)";

  // Without a mark: the zero high bytes of the Latin characters that the
  // format's quotation marks, equals signs and line breaks are made of.
  size_t sample = std::min<size_t>(bytes.size(), 4096) & ~size_t(3);
  // zeros[k] counts the zero bytes at offsets that leave k when divided by 4. The sample is a
  // multiple of four long, so it holds whole groups and pairs.
  size_t zeros[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < sample; ++i) {
    if (bytes[i] == '\0') ++zeros[i % 4];
  }
  size_t groups = sample / 4, pairs = sample / 2;
  size_t total = zeros[0] + zeros[1] + zeros[2] + zeros[3];
  if (sample == 0 || total * 4 < sample) return {};
  // An 'A' is 41 00 00 00 here, and the last two bytes stay zero for any character up to U+FFFF,
  // so the test does not depend on Latin text.
  if (Mostly(zeros[2], groups) && Mostly(zeros[3], groups)) return "saved as UTF-32 (little-endian, without a byte-order mark)";
  if (Mostly(zeros[0], groups) && Mostly(zeros[1], groups)) return "saved as UTF-32 (big-endian, without a byte-order mark)";
  size_t even = zeros[0] + zeros[2], odd = zeros[1] + zeros[3];
  // An 'A' is 41 00 here, so zeros gather at odd offsets. A full sample has 2048 pairs: at least
  // 512 odd zeros are needed, and with 512 of them at most 64 even ones.
  if (odd * 4 >= pairs && even * 8 <= odd) return "saved as UTF-16 (little-endian, without a byte-order mark)";
  if (even * 4 >= pairs && odd * 8 <= even) return "saved as UTF-16 (big-endian, without a byte-order mark)";
  return "full of zero bytes (binary data, or text in an encoding other than UTF-8)";
}

bool LooksEightBit(std::string_view bytes, CEightBitText& found) {
  if (tk::StartsWithByteOrderMark(bytes.data(), static_cast<uint32_t>(bytes.size()))) return false;
  CUtf8Census census = TakeUtf8Census(bytes, 0);
  // Equal counts still pass as UTF-8, and so does a file with neither. Past this line there is at
  // least one stray byte, so firstIllFormed is a real offset.
  if (census.illFormed <= census.multiByte) return false;
  found.firstIllFormed = census.firstIllFormed;
  found.lines = 0;
  bool lineCounted = false;
  // No line before the first stray byte can count, so the walk starts there. A line counts once,
  // however many such bytes it holds.
  for (size_t i = census.firstIllFormed; i < bytes.size();) {
    if (bytes[i] == '\n') lineCounted = false;
    size_t length = WellFormedLength(bytes, i);
    if (length == 0 && !lineCounted) {
      ++found.lines;
      lineCounted = true;
    }
    i += length == 0 ? 1 : length;
  }
  return true;
}

bool FindEncodingError(std::string_view bytes, uint64_t entries, CEncodingError& error) {
  bool marked = tk::StartsWithByteOrderMark(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // The wide test goes first because the FF and FE of a UTF-16 mark are stray bytes to
  // LooksEightBit, which could claim the file. A file with a UTF-8 mark passes both tests.
  std::string wide = marked ? std::string() : NameWideEncoding(bytes);
  if (!wide.empty()) {
    error.offset = 0;
    error.wide = true;
    error.message = "the file is " + wide + ", not UTF-8 text: the library finds " +
                    (entries == 0 ? std::string("no entry") : "only " + Counted(entries, "entry", "entries")) +
                    " in it; save it as UTF-8";
    return true;
  }
  CEightBitText eightBit;
  if (!LooksEightBit(bytes, eightBit)) return false;
  // Every translation with such a byte shows U+FFFD in its place.
  error.offset = static_cast<uint32_t>(eightBit.firstIllFormed);
  error.message = "the file is not UTF-8 but seems saved in an 8-bit code page: " +
                  Counted(eightBit.lines, "line holds", "lines hold") +
                  " bytes that begin no UTF-8 character, the first here (" +
                  DescribeCharacter(bytes, eightBit.firstIllFormed) +
                  "); the library shows U+FFFD in place of each in a translation; save the file as UTF-8";
  return true;
}

bool ReportEncodingError(const std::string& path, std::string_view bytes, tklang::CDiagnostics& diagnostics) {
  // The judgement, the entry count and the position all rest on the same shortened view.
  bytes = bytes.substr(0, tk::kMaxLanguageFileBytes);
  uint32_t firstByte = tk::StartsWithByteOrderMark(bytes.data(), static_cast<uint32_t>(bytes.size())) ? 3 : 0;
  CEntryCounter counter;
  // The entries are counted only for a file that is no 8-bit text at all.
  if (firstByte == 0 && !NameWideEncoding(bytes).empty()) {
    // The copy makes room for that extra byte; the size passed to the parser leaves it out.
    std::string scratch(bytes);
    scratch.push_back('\0');  // the parser may look at the byte after the data
    static_cast<void>(tk::ParseLanguageBytes(&scratch[0], static_cast<uint32_t>(bytes.size()), counter));  // never stopped: it only counts
  }
  CEncodingError error;
  if (!FindEncodingError(bytes, counter.entries, error)) return false;
  CPosition at = CSourceMap(bytes, firstByte).PositionOf(error.offset);
  diagnostics.At(path, {at.line, at.column}, tklang::Severity::kError,
                 error.message + "; nothing is written");
  return true;
}

}  // namespace tkcheck
