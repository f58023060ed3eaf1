// Recognising a language file that is not UTF-8 text: UTF-16 or UTF-32,
// with or without a byte-order mark, other data full of zero bytes, which
// the parser would report line after line, or text saved in an 8-bit code
// page. Every tool names such a file once, in the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tklang {
class CDiagnostics;
}

namespace tkcheck {

// What the bytes are, to follow "the file is": "saved as UTF-16
// (little-endian, with a byte-order mark)" and so on, or "" when they may
// be UTF-8 or 8-bit text.
std::string NameWideEncoding(std::string_view bytes);

// A file without a byte-order mark that has more bytes outside UTF-8 than
// multi-byte UTF-8 characters is taken for 8-bit text.
struct CEightBitText {
  size_t firstIllFormed = 0;  // offset of the first byte that begins no UTF-8 character
  size_t lines = 0;           // lines (ending at LF) that hold such bytes
};
bool LooksEightBit(std::string_view bytes, CEightBitText& found);

struct CEncodingError {
  uint32_t offset = 0;  // where the error stands
  bool wide = false;    // not 8-bit text at all, which makes nearly every byte a parse error
  std::string message;
};

// The one error for a file that is not UTF-8 text; false for one that may
// be. `entries` is the number of entries the library finds in it.
bool FindEncodingError(std::string_view bytes, uint64_t entries, CEncodingError& error);

// For the tools that rewrite a file: reports the error at its place and
// returns true when `bytes` (the file at `path`, as read) are not UTF-8
// text; such a file is not to be read further.
bool ReportEncodingError(const std::string& path, std::string_view bytes, tklang::CDiagnostics& diagnostics);

}  // namespace tkcheck
