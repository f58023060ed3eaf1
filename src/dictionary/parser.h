// The language-file parser: one forward pass over the bytes of a file that
// reports each pair it completes and each error it meets to a consumer. The
// loader stores the pairs; the language-file checker reports the errors.
#pragma once

#include <cstdint>

#include "../core/status.h"
#include "byte_string.h"

namespace tk {

enum class ParseErrorKind {
  kUnexpectedByte,    // between entries: a byte that begins neither an entry nor a comment
  kLineBreakInKey,    // a raw LF or CR inside a key
  kLineBreakInValue,  // a raw LF or CR inside a value
  kExpectedEquals,    // after a key: neither whitespace nor '='
  kExpectedValue,     // after '=': neither whitespace nor a quotation mark
  kEndInsideEntry,    // the data ended before the entry's value was closed
};

constexpr uint32_t kNoOffset = 0xFFFFFFFFu;

struct CParseError {
  ParseErrorKind kind;
  uint32_t offset;      // the offending byte; the end of the data for kEndInsideEntry
  uint32_t entryStart;  // opening quotation mark of the entry lost, or kNoOffset
  uint32_t resumeAt;    // where the parse goes on; the size of the data when it ends
};

// What the parse saw of a value's bytes as it gathered them: the % signs
// before its first zero byte, whether a byte is above 0x7F, whether an LF
// is among them, and how many are continuation bytes (0x80..0xBF) and
// four-byte leads (0xF0..0xFF); all but the % signs count the zero's
// followers too.
struct CValueScan {
  uint32_t percentSigns = 0;
  bool highBytes = false;
  bool lineFeed = false;
  uint32_t continuationBytes = 0;
  uint32_t fourByteLeads = 0;
};

struct CParsedPair {
  const CByteString& key;
  const CByteString& value;
  const CValueScan& scan;  // of the value
  uint32_t keyStart;    // opening quotation mark of the key
  uint32_t valueStart;  // opening quotation mark of the value
  uint32_t valueEnd;    // closing quotation mark of the value
  bool keyLineFeed;     // an LF among the key's bytes
};

class CParseConsumer {
 public:
  virtual void OnPair(const CParsedPair& pair) = 0;
  virtual void OnError(const CParseError& error) = 0;
  // The bytes [start, end) hold a line comment, its LF included if any.
  virtual void OnComment(uint32_t /*start*/, uint32_t /*end*/) {}
  // An error once the consumer can take no more pairs (memory ran out
  // storing one); the parse then ends at once.
  virtual CStatus status() const noexcept { return CStatus(); }

 protected:
  ~CParseConsumer() = default;
};

// True when the data starts with a UTF-8 byte-order mark that the parser
// skips: EF BB BF, recognised only when more than 3 bytes are given.
bool StartsWithByteOrderMark(const char* data, uint32_t size) noexcept;

// Parses `size` bytes at `data`. Texts are decoded and gathered in place,
// each ended with a zero byte, so the bytes change; data[size] must exist.
// The pair passed to OnPair borrows its texts from `data` and is valid only
// during the call. Gives the consumer's error when it stopped the parse.
CStatus ParseLanguageBytes(char* data, uint32_t size, CParseConsumer& consumer) noexcept;

}  // namespace tk
