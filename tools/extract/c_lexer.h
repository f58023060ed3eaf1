// The tokens of a C or C++ source as the reader of keyword calls needs
// them: line continuations spliced (not inside raw strings), comments and
// the lines under #if 0 passed over, the body of each #define read as a run
// of tokens of its own, and, when asked, the comments that stand right
// before a token kept for the translators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "c_reader.h"
#include "code_page.h"
#include "decoded_text.h"
#include "diagnostics.h"
#include "source_file.h"

namespace tkextract {

enum class CTokenKind { kString, kName, kPunctuation, kNumber, kOther };

struct CCToken {
  CTokenKind kind = CTokenKind::kOther;
  uint32_t offset = 0;  // in the file
  std::string spelling;  // all but strings
  CDecodedText text;     // strings
  bool broken = false;   // a string that could not be read
  int comments = -1;     // names: the comment block right before, or -1
};

// Tokens read together: the file's code, or the body of one #define.
struct CTokenRun {
  std::vector<CCToken> tokens;
  bool macro = false;
  std::string name;                     // of the macro
  std::vector<std::string> parameters;  // of a function-like macro; "__VA_ARGS__" for "..."
};

// Consecutive comments, one entry per non-empty line, in UTF-8, with the
// comment marks, the leading '*' of a block comment's later lines and the
// surrounding spaces taken off.
using CCommentBlock = std::vector<std::string>;

struct CLexedSource {
  std::vector<CTokenRun> runs;  // the code first, then each #define in order
  std::vector<CCommentBlock> comments;
};

CLexedSource LexCSource(const CSourceFile& file, const CSourceSettings& settings, const tktext::CCodePage& host,
                        tklang::CDiagnostics& out);

}  // namespace tkextract
