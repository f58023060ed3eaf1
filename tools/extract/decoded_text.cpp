/*
 * Turns the bytes and escapes of a string literal into characters, each kept with the source
 * offset it came from. Bytes wait in a buffer until another kind of input or Finish decodes them
 * together, so that a multi-byte character is read whole; the first half of a surrogate pair waits
 * likewise. Finish hands over the built text, and joining, cutting and the code page check work on
 * such texts.
 */
#include "decoded_text.h"

#include "utf8.h"

namespace tkextract {

void CDecodedText::Join(const CDecodedText& next) {
  // start and encoding stay those of the first literal; offsets must stay one for each character.
  characters += next.characters;
  offsets.insert(offsets.end(), next.offsets.begin(), next.offsets.end());
  wide = wide || next.wide;
}

void CDecodedText::CutAtFirstZero() {
  size_t zero = characters.find(U'\0');
  if (zero == std::u32string::npos) return;
  characters.resize(zero);
  offsets.resize(zero);
}

std::string CDecodedText::Utf8() const {
  std::string out;
  for (char32_t c : characters) out += tkcheck::EncodeUtf8(c);
  return out;
}

void CLiteralBuilder::Pend(unsigned char byte, uint32_t offset) {
  DropLoneSurrogate();
  pendingBytes_ += static_cast<char>(byte);
  pendingOffsets_.push_back(offset);
}

void CLiteralBuilder::NotCharacterAt(uint32_t offset) {
  if (notCharacter_ == std::string::npos) notCharacter_ = offset;
  text_.Append(0xFFFD, offset);
}

void CLiteralBuilder::DropLoneSurrogate() {
  if (highSurrogate_ == 0) return;
  highSurrogate_ = 0;
  NotCharacterAt(highSurrogateOffset_);
}

void CLiteralBuilder::EscapeByte(unsigned char byte, uint32_t offset) {
  // In UTF-8 the escape bytes C3 A9 queued here decode to the one character U+00E9; the other
  // branch makes two of them, U+00C3 and U+00A9.
  if (escapeBytes_ == EscapeBytes::kLikeSourceBytes) {
    Pend(byte, offset);
  } else {
    Flush();
    DropLoneSurrogate();
    text_.Append(tklang::Cp1252ToCodePoint(byte), offset);
  }
}

void CLiteralBuilder::Character(char32_t c, uint32_t offset) {
  Flush();
  if (highSurrogate_ != 0 && c >= 0xDC00 && c <= 0xDFFF) {
    // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, placed at the first escape.
    text_.Append(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00), highSurrogateOffset_);
    highSurrogate_ = 0;
    return;
  }
  DropLoneSurrogate();
  if (c >= 0xD800 && c <= 0xDBFF) {
    highSurrogate_ = c;
    highSurrogateOffset_ = offset;
  } else if ((c >= 0xDC00 && c <= 0xDFFF) || c > 0x10FFFF) {
    NotCharacterAt(offset);
  } else {
    text_.Append(c, offset);
  }
}

bool CLiteralBuilder::Flush() {
  for (size_t i = 0; i < pendingBytes_.size();) {
    if (encoding_ == tklang::Encoding::kCp1252) {
      text_.Append(tklang::Cp1252ToCodePoint(static_cast<unsigned char>(pendingBytes_[i])), pendingOffsets_[i]);
      ++i;
      continue;
    }
    size_t length = tkcheck::WellFormedLength(pendingBytes_, i);
    char32_t c = tkcheck::CodePointAt(pendingBytes_, i);
    if (length == 0) {
      // Only the first bad byte's offset is kept. One byte becomes U+FFFD and decoding resumes at
      // the next.
      if (!broken_) badOffset_ = pendingOffsets_[i];
      broken_ = true;
      length = 1;
      c = 0xFFFD;
    }
    text_.Append(c, pendingOffsets_[i]);
    i += length;
  }
  pendingBytes_.clear();
  pendingOffsets_.clear();
  return !broken_;
}

bool CLiteralBuilder::Finish(CDecodedText& text, uint32_t& badOffset) {
  // Bytes and a surrogate never wait together: Pend drops the surrogate, and Character flushes
  // before it stores one.
  Flush();
  DropLoneSurrogate();
  text_.encoding = encoding_;
  // This replaces the whole of text, so start and wide must be set after Finish.
  text = std::move(text_);
  badOffset = badOffset_;
  return !broken_;
}

void CheckHostCodePage(const CSourceFile& file, const CDecodedText& text, const tktext::CCodePage& host,
                       tklang::CDiagnostics& out) {
  for (size_t i = 0; i < text.characters.size(); ++i) {
    char32_t c = text.characters[i];
    std::string shown = tkcheck::EncodeUtf8(c);
    if (c < 0x80 || host.Has(shown)) continue;
    file.Report(out, text.offsets[i], text.encoding, tklang::Severity::kWarning,
                "'" + shown + "' (" + tkcheck::CodePointName(c) + ") is not in the host's code page " +
                    std::to_string(host.number()) + ": no host in that code page can pass this text");
  }
}

}  // namespace tkextract
