#include "file_check.h"

#include <algorithm>
#include <map>

#include "dictionary/file_reader.h"
#include "escape.h"
#include "library_load.h"
#include "parse_messages.h"
#include "quality.h"
#include "text_walk.h"
#include "utf8.h"

namespace tkcheck {

namespace {

std::string Plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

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

enum class Utf16Form { kNone, kLittleEndianMarked, kBigEndianMarked, kLittleEndian, kBigEndian };

Utf16Form DetectUtf16(std::string_view bytes) {
  if (bytes.size() >= 2) {
    unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
    if (a == 0xFF && b == 0xFE) return Utf16Form::kLittleEndianMarked;
    if (a == 0xFE && b == 0xFF) return Utf16Form::kBigEndianMarked;
  }
  // Without a mark: the zero high bytes of the Latin characters that the
  // format's punctuation is made of, on one side of each pair of bytes.
  size_t sample = std::min<size_t>(bytes.size(), 4096) & ~size_t(1);
  size_t pairs = sample / 2, evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i < sample; ++i) {
    if (bytes[i] == '\0') ++(i % 2 == 0 ? evenZeros : oddZeros);
  }
  if (pairs == 0) return Utf16Form::kNone;
  if (oddZeros * 4 >= pairs && evenZeros * 8 <= oddZeros) return Utf16Form::kLittleEndian;
  if (evenZeros * 4 >= pairs && oddZeros * 8 <= evenZeros) return Utf16Form::kBigEndian;
  return Utf16Form::kNone;
}

const char* Utf16Name(Utf16Form form) {
  switch (form) {
    case Utf16Form::kLittleEndianMarked: return "UTF-16 (little-endian, with a byte-order mark)";
    case Utf16Form::kBigEndianMarked: return "UTF-16 (big-endian, with a byte-order mark)";
    case Utf16Form::kLittleEndian: return "UTF-16 (little-endian, without a byte-order mark)";
    case Utf16Form::kBigEndian: return "UTF-16 (big-endian, without a byte-order mark)";
    case Utf16Form::kNone: break;
  }
  return "";
}

class CReportBuilder {
 public:
  CReportBuilder(CFileReport& report, const CLoadedFile& file)
      : report_(report), map_(file.bytes, file.firstByte) {}

  const CSourceMap& map() const { return map_; }

  void At(uint32_t offset, Severity severity, const char* check, std::string message,
          bool switchable = false) {
    CDiagnostic d;
    d.path = report_.path;
    d.position = map_.PositionOf(offset);
    d.severity = severity;
    d.check = check;
    d.message = std::move(message);
    d.switchable = switchable;
    report_.diagnostics.push_back(std::move(d));
  }

 private:
  CFileReport& report_;
  CSourceMap map_;
};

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

// Duplicate keys: each occurrence names its neighbour, and the last one
// says that its value is the one used.
void ReportDuplicates(const CLoadedFile& file, CReportBuilder& out) {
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

void ReportKeyBytes(const CLoadedFile& file, const CParsedPairRecord& pair, CReportBuilder& out) {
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

void ReportValueEncoding(const CLoadedFile& file, const CParsedPairRecord& pair, CReportBuilder& out) {
  size_t bad = FirstIllFormed(pair.value);
  if (bad == std::string_view::npos) return;
  CWalkedText walked = WalkText(file.bytes, pair.valueStart, false);
  uint32_t offset = walked.bytes == pair.value ? walked.sources[bad] : pair.valueStart;
  out.At(offset, Severity::kWarning, "utf8",
         "the translation is not well-formed UTF-8 from here (" + DescribeCharacter(pair.value, bad) +
             "); the library shows U+FFFD in its place");
}

void ReportPair(const CLoadedFile& file, const CParsedPairRecord& pair, bool checkEncoding,
                const CCheckSettings& settings, CReportBuilder& out) {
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
           "the translation has " + Plural(valuePercents, "'%' sign", "'%' signs") + " and its built-in text " +
               std::to_string(keyPercents) + ": the library never uses this translation and shows the "
                                             "built-in text instead");
  }
  for (CQualityFinding& finding : CheckQuality(pair.key, pair.value, settings.quality)) {
    out.At(pair.valueStart, Severity::kWarning, NameOf(finding.check), std::move(finding.message), true);
  }
}

}  // namespace

CFileReport CheckLanguageFile(const std::string& path, const CCheckSettings& settings) {
  CFileReport report;
  report.path = path;
  CLoadedFile file = LoadLikeTheLibrary(path);
  if (file.failure != ReadFailure::kNone) {
    ReportUnread(report, file.failure);
    return report;
  }
  report.read = true;
  report.entries = file.entries;
  report.aliases = file.aliases;
  report.dictionary = std::move(file.dictionary);
  CReportBuilder out(report, file);

  if (file.fileSize > tk::kMaxLanguageFileBytes) {
    out.At(static_cast<uint32_t>(file.bytes.size()), Severity::kError, "size",
           "the file is " + std::to_string(file.fileSize) + " bytes and the library reads only the first " +
               std::to_string(tk::kMaxLanguageFileBytes) + " (16 MiB): it ignores the remaining " +
               std::to_string(file.fileSize - tk::kMaxLanguageFileBytes) + " bytes, from here on");
  }

  Utf16Form utf16 = file.firstByte == 0 ? DetectUtf16(file.bytes) : Utf16Form::kNone;
  if (utf16 != Utf16Form::kNone) {
    // Its zero bytes are parse errors nearly everywhere: named once instead.
    out.At(0, Severity::kError, "encoding",
           std::string("the file is saved as ") + Utf16Name(utf16) + ", not UTF-8: the library finds " +
               (file.entries == 0 ? std::string("no entry") : "only " + Plural(file.entries, "entry", "entries")) +
               " in it; save it as UTF-8");
  } else {
    for (const tk::CParseError& error : file.errors) {
      out.At(ErrorOffset(error), Severity::kError, "parse", DescribeParseError(error, file.bytes, out.map()));
    }
    CUtf8Census census = TakeUtf8Census(file.bytes, file.firstByte);
    bool eightBit = file.firstByte == 0 && census.illFormed > census.multiByte;
    if (eightBit) {
      out.At(static_cast<uint32_t>(census.firstIllFormed), Severity::kWarning, "encoding",
             "the file is not UTF-8 but seems saved in an 8-bit code page: " +
                 Plural(census.illFormed, "byte", "bytes") +
                 (census.illFormed == 1 ? " begins" : " begin") + " no UTF-8 character (the first here, " +
                 DescribeCharacter(file.bytes, census.firstIllFormed) +
                 "); the library shows U+FFFD for each in a translation and matches keys byte for byte; "
                 "save it as UTF-8");
    }
    ReportDuplicates(file, out);
    for (const CParsedPairRecord& pair : file.pairs) ReportPair(file, pair, !eightBit, settings, out);
  }

  std::map<std::string, bool> seen;
  for (const CParsedPairRecord& pair : file.pairs) {
    if (seen.emplace(pair.key, true).second) report.keys.push_back({pair.key, out.map().PositionOf(pair.keyStart)});
  }
  std::stable_sort(report.diagnostics.begin(), report.diagnostics.end(),
                   [](const CDiagnostic& a, const CDiagnostic& b) {
                     return a.position.line != b.position.line ? a.position.line < b.position.line
                                                               : a.position.column < b.position.column;
                   });
  return report;
}

}  // namespace tkcheck
