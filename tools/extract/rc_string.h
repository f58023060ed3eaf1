// The text of a resource script's string token, decoded as the resource
// compiler decodes it: in the code page in force where the string is read
// (1252 until a #pragma code_page says otherwise), with its escapes ("" and
// \" for a quotation mark, \n \r \t \a \b \f \v \\ \' \?, octal and \x).
#pragma once

#include <set>

#include "decoded_text.h"
#include "diagnostics.h"
#include "rc_file.h"
#include "rc_lexer.h"

namespace tkextract {

class CRcStringDecoder {
 public:
  CRcStringDecoder(const CRcFiles& files, tklang::CDiagnostics& out) : files_(files), out_(out) {}

  // False for a string that cannot be read (reported, unless `quiet`).
  bool Decode(const CRcToken& token, CDecodedText& text, bool quiet = false);

 private:
  void Report(const CRcToken& token, size_t index, tklang::Severity severity, const std::string& message);
  void WarnCodePage(const CRcToken& token, size_t index);

  const CRcFiles& files_;
  tklang::CDiagnostics& out_;
  std::set<uint32_t> warnedFiles_;  // told that they look like UTF-8
};

}  // namespace tkextract
