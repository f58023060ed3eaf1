// The tokens of a resource script, as the resource compiler reads it:
// strings with its escapes and "" for a quotation mark, names, numbers and
// punctuation; comments of both kinds and preprocessor lines are passed
// over, `#pragma code_page(N)` sets how the bytes that follow are decoded,
// and the lines under `#if 0` are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoded_text.h"
#include "diagnostics.h"
#include "source_file.h"

namespace tkextract {

enum class RcTokenKind { kString, kName, kNumber, kPunctuation, kEnd };

struct CRcToken {
  RcTokenKind kind = RcTokenKind::kEnd;
  uint32_t offset = 0;
  uint32_t line = 0;
  tklang::Encoding encoding = tklang::Encoding::kCp1252;  // in force where the token stands
  std::string spelling;  // of a name, number or punctuation character
  CDecodedText text;     // of a string
  bool broken = false;   // a string that could not be read; it has been reported
};

struct CRcLexSettings {
  tklang::Encoding encoding = tklang::Encoding::kCp1252;  // until a #pragma code_page
  bool encodingFixed = false;  // a UTF-16 script, already made UTF-8: the pragma changes nothing
};

// Always ends with a kEnd token.
std::vector<CRcToken> LexResourceScript(const CSourceFile& file, const CRcLexSettings& settings,
                                        tklang::CDiagnostics& out);

}  // namespace tkextract
