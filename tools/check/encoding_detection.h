// Recognising a language file that is not 8-bit text at all: UTF-16 or
// UTF-32, with or without a byte-order mark, or other data full of zero
// bytes, which the parser would report line after line.
#pragma once

#include <string>
#include <string_view>

namespace tkcheck {

// What the bytes are, to follow "the file is": "saved as UTF-16
// (little-endian, with a byte-order mark)" and so on, or "" when they may
// be UTF-8 or 8-bit text.
std::string NameWideEncoding(std::string_view bytes);

}  // namespace tkcheck
