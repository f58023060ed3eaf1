// Reads and parses a language file with the library's own reader, parser
// and dictionary, keeping what the parse reported on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/parser.h"
#include "file_report.h"

namespace tkcheck {

struct CParsedPairRecord {
  std::string key;  // stored bytes, no terminating zero
  std::string value;
  uint32_t keyStart;
  uint32_t valueStart;
  uint32_t valueEnd;  // the value's closing quotation mark
};

enum class ReadFailure { kNone, kMissing, kDirectory, kEmpty, kUnreadable };

struct CLoadedFile {
  ReadFailure failure = ReadFailure::kNone;
  uint64_t fileSize = 0;      // as the system reports it
  std::string bytes;          // the bytes the library reads, as in the file
  uint32_t firstByte = 0;     // 3 when a byte-order mark is skipped
  std::vector<CParsedPairRecord> pairs;
  std::vector<tk::CParseError> errors;
  uint64_t entries = 0;       // entries after the parse
  uint64_t aliases = 0;       // first-line aliases added after it
  std::vector<CStoredPair> dictionary;  // sorted by key bytes
};

// The name that stands for the standard input, and how reports name it.
constexpr char kStandardInput[] = "-";
constexpr char kStandardInputName[] = "<stdin>";

// `path` is UTF-8, or "-" for the standard input.
CLoadedFile LoadLikeTheLibrary(const std::string& path);

}  // namespace tkcheck
