// Parses arbitrary bytes as a language file and checks that the parser
// reports what a plain reading of the grammar, one byte at a time, reports:
// every pair with its texts, offsets and what it saw of the value, every
// error and every comment, in order. Its inputs of up to 8 KiB put the
// parser's blocks of 64 bytes, their last bytes and the end of the data
// under every kind of byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/support/reference_parse.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFu) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The parse writes its texts in place and reads the byte after the data.
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.push_back('\0');
  tktest::CParseRecorder recorder;
  tkfuzz::Require(tk::ParseLanguageBytes(buffer.data(), static_cast<uint32_t>(size), recorder).ok(),
                  "the parse fails without a consumer's error");
  tkfuzz::Require(recorder.events == tktest::CReferenceParse(bytes).Run(),
                  "the parse reports otherwise than the plain reading");
  return 0;
}
