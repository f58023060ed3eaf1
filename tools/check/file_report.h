// What the checker found in one language file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language_file.h"
#include "source_map.h"

namespace tkcheck {

enum class Severity { kError, kWarning, kNote };

struct CDiagnostic {
  std::string path;        // the file the position is in
  bool hasPosition = true;
  CPosition position;
  Severity severity = Severity::kError;
  std::string check;       // what kind of finding: "parse", "duplicate", a quality check's name...
  std::string message;
  bool switchable = false; // --no-<check> turns it off
};

struct CStoredPair {
  std::string key;  // the stored bytes without the terminating zero
  std::string value;
};

struct CKeyPlace {
  std::string key;      // the stored bytes
  std::string written;  // as the file writes it: escapes decoded, en dashes in UTF-8
  CPosition position;   // of the key's first occurrence
};

// Texts, translated, to review, retired: counted as the other tools count them.
using CProgress = tklang::CProgress;

struct CFileReport {
  std::string path;
  bool read = false;  // false when the file could not be read at all
  bool loaded = false;  // the library loads it: read and not empty
  bool notText = false; // UTF-16, UTF-32 or other data full of zero bytes, not 8-bit text
  uint64_t entries = 0;
  uint64_t aliases = 0;
  CProgress progress;
  std::vector<CDiagnostic> diagnostics;
  std::vector<CStoredPair> dictionary;  // as the library holds it, sorted by key bytes
  std::vector<CKeyPlace> keys;          // distinct keys of the file's pairs, in file order

  size_t Count(Severity severity) const {
    size_t n = 0;
    for (const CDiagnostic& d : diagnostics) n += d.severity == severity ? 1 : 0;
    return n;
  }
};

// "1 entry", "2 entries".
inline std::string Counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace tkcheck
