#include "c_host_literal.h"

#include <algorithm>

#include "text_encoding.h"
#include "utf8.h"

namespace tkextract {

// 1252 byte by byte from its table; any other page by the system's
// conversion of the whole run, each character at the escape of its first
// byte.
void CHostLiteral::FlushHostBytes() {
  if (hostBytes_.empty()) return;
  if (host_.number() == tktext::kWesternCodePage) {
    for (size_t i = 0; i < hostBytes_.size(); ++i)
      builder_.Character(tklang::Cp1252ToCodePoint(static_cast<unsigned char>(hostBytes_[i])), hostOffsets_[i]);
  } else {
    std::string utf8 = host_.Decode(hostBytes_);
    size_t byte = 0;
    for (size_t i = 0; i < utf8.size();) {
      size_t length = tkcheck::WellFormedLength(utf8, i);
      char32_t c = length == 0 ? 0xFFFD : tkcheck::CodePointAt(utf8, i);
      if (length == 0) length = 1;
      builder_.Character(c, hostOffsets_[std::min(byte, hostOffsets_.size() - 1)]);
      size_t used = host_.Encode(utf8.substr(i, length)).size();
      byte += used == 0 ? 1 : used;
      i += length;
    }
  }
  hostBytes_.clear();
  hostOffsets_.clear();
}

}  // namespace tkextract
