// A C literal being built: the source's bytes in its encoding, characters
// from escapes, and the numeric escapes of an 8-bit literal as bytes of the
// host's code page, a run of them decoded together as a multi-byte code
// page needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_page.h"
#include "decoded_text.h"

namespace tkextract {

class CHostLiteral {
 public:
  CHostLiteral(tklang::Encoding encoding, const tktext::CCodePage& host)
      : builder_(encoding, CLiteralBuilder::EscapeBytes::kHostCodePage), host_(host) {}

  void SourceByte(unsigned char byte, uint32_t offset) {
    FlushHostBytes();
    builder_.SourceByte(byte, offset);
  }
  void Character(char32_t c, uint32_t offset) {
    FlushHostBytes();
    builder_.Character(c, offset);
  }
  void HostByte(unsigned char byte, uint32_t offset) {
    hostBytes_ += static_cast<char>(byte);
    hostOffsets_.push_back(offset);
  }
  bool Finish(CDecodedText& text, uint32_t& badOffset) {
    FlushHostBytes();
    return builder_.Finish(text, badOffset);
  }
  size_t NotCharacter() const { return builder_.NotCharacter(); }

 private:
  void FlushHostBytes();

  CLiteralBuilder builder_;
  const tktext::CCodePage& host_;
  std::string hostBytes_;
  std::vector<uint32_t> hostOffsets_;
};

}  // namespace tkextract
