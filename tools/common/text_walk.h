// Retraces one quoted text of a parsed pair through the original bytes of
// the file, to say where each stored byte came from. The parser decodes in
// place and keeps no positions; this walk follows the same rules and is
// compared with what the parser stored before its positions are used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tkcheck {

struct CWalkedText {
  std::string bytes;               // the text as the parser stores it
  std::vector<uint32_t> sources;   // file offset each stored byte came from
  std::vector<bool> convertedDash; // true where a key's en dash became 0x96
  std::vector<uint32_t> escapes;   // the backslash of each escape, line continuations left out
};

// `openingQuote` is the offset of the text's opening quotation mark.
CWalkedText WalkText(std::string_view file, uint32_t openingQuote, bool isKey);

}  // namespace tkcheck
