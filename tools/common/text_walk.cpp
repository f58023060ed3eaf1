/*
 * Decodes one quoted text byte by byte from the file and records with each output byte the offset
 * it came from, so bytes, sources and convertedDash stay the same length.
 */
#include "text_walk.h"

namespace tkcheck {

namespace {
char DecodeEscape(char e) {
  switch (e) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case '0': return '\0';
    default: return e;
  }
}
}  // namespace

CWalkedText WalkText(std::string_view file, uint32_t openingQuote, bool isKey) {
  CWalkedText text;
  const auto emit = [&](char byte, uint32_t source, bool dash) {
    text.bytes += byte;
    text.sources.push_back(source);
    text.convertedDash.push_back(dash);
  };
  const auto at = [&](size_t i) { return static_cast<unsigned char>(file[i]); };
  size_t pos = static_cast<size_t>(openingQuote) + 1;
  while (pos < file.size()) {
    unsigned char b = at(pos);
    if (b == '"' || b == '\n' || b == '\r') break;
    if (b == '\\') {
      if (pos + 1 >= file.size()) break;
      unsigned char e = at(pos + 1);
      if (e == '\n' || e == '\r') {
        // A line continuation: the break goes, the byte after it is taken
        // as it stands.
        size_t q = pos + 2;
        // A CR LF or LF CR pair counts as one break; the byte behind it is stored even if it is a
        // quotation mark or a backslash.
        if (q < file.size() && at(q) == (e == '\n' ? '\r' : '\n')) ++q;
        if (q >= file.size()) break;
        emit(file[q], static_cast<uint32_t>(q), false);
        pos = q + 1;
      } else {
        text.escapes.push_back(static_cast<uint32_t>(pos));
        // An unlisted letter stands for itself, so a backslash before an en dash stores 0xE2 here
        // and the other two bytes follow as plain bytes, which keeps the dash from becoming 0x96.
        emit(DecodeEscape(static_cast<char>(e)), static_cast<uint32_t>(pos), false);
        pos += 2;
      }
    } else if (isKey && b == 0xE2 && pos + 2 < file.size() && at(pos + 1) == 0x80 && at(pos + 2) == 0x93) {
      emit(static_cast<char>(0x96), static_cast<uint32_t>(pos), true);
      pos += 3;
    } else {
      emit(static_cast<char>(b), static_cast<uint32_t>(pos), false);
      ++pos;
    }
  }
  return text;
}

}  // namespace tkcheck
