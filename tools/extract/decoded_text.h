// A text taken from a source: its characters, each with the place in the
// source it came from, decoded from the source's encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_page.h"
#include "text_encoding.h"
#include "source_file.h"

namespace tkextract {

struct CDecodedText {
  std::u32string characters;
  std::vector<uint32_t> offsets;  // where each character begins in the source
  uint32_t start = 0;             // the literal's opening quotation mark (of the first, when joined)
  tklang::Encoding encoding = tklang::Encoding::kCp1252;  // of the source there, for columns
  bool wide = false;

  void Append(char32_t c, uint32_t offset) {
    characters.push_back(c);
    offsets.push_back(offset);
  }
  void Join(const CDecodedText& next);
  // Ends the text at its first zero character, as the host sees it.
  void CutAtFirstZero();
  std::string Utf8() const;
};

// Builds one literal. Bytes of the source are decoded in its encoding;
// numeric escapes give either bytes (decoded with the source's bytes, as a
// resource compiler does, or as bytes of the host's 1252, as a C compiler's
// 8-bit literals hold them) or characters.
class CLiteralBuilder {
 public:
  enum class EscapeBytes { kLikeSourceBytes, kHostCodePage };

  CLiteralBuilder(tklang::Encoding encoding, EscapeBytes escapeBytes) : encoding_(encoding), escapeBytes_(escapeBytes) {}

  void SourceByte(unsigned char byte, uint32_t offset) { Pend(byte, offset); }
  void EscapeByte(unsigned char byte, uint32_t offset);
  // A character from an escape. A UTF-16 surrogate pair given as two
  // escapes makes one character; a lone surrogate or a number above
  // U+10FFFF is no character and becomes U+FFFD (see NotCharacter).
  void Character(char32_t c, uint32_t offset);
  // The offset of the first escape that gave no character, or npos.
  size_t NotCharacter() const { return notCharacter_; }

  // The text; false when source bytes were not well-formed in the encoding,
  // with the first such byte's offset.
  bool Finish(CDecodedText& text, uint32_t& badOffset);

 private:
  void Pend(unsigned char byte, uint32_t offset);
  bool Flush();
  void NotCharacterAt(uint32_t offset);
  void DropLoneSurrogate();

  tklang::Encoding encoding_;
  EscapeBytes escapeBytes_;
  std::string pendingBytes_;
  std::vector<uint32_t> pendingOffsets_;
  CDecodedText text_;
  bool broken_ = false;
  uint32_t badOffset_ = 0;
  size_t notCharacter_ = std::string::npos;
  char32_t highSurrogate_ = 0;  // waiting for its low half
  uint32_t highSurrogateOffset_ = 0;
};

// Warns, at its place in the source, of each character that the host's
// code page cannot hold: no host in that code page can pass the text.
void CheckHostCodePage(const CSourceFile& file, const CDecodedText& text, const tktext::CCodePage& host,
                       tklang::CDiagnostics& out);

}  // namespace tkextract
