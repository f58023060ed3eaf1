// The encodings the tools read texts in and the host code page they check
// texts against: Windows-1252, the ANSI code page of western systems, and
// UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tklang {

enum class Encoding { kCp1252, kUtf8 };

constexpr uint32_t kCodePage1252 = 1252;
constexpr uint32_t kCodePageUtf8 = 65001;

// The encoding of a code page number; false for one the tools do not read.
bool EncodingOfCodePage(uint32_t codePage, Encoding& encoding);

// "UTF-8", "65001", "1252", "cp1252", "windows-1252" (in any letter case).
bool ParseEncodingName(std::string_view name, Encoding& encoding);

// The character a 1252 byte stands for, as Windows decodes it: the five
// bytes 1252 leaves undefined give the C1 control of the same value.
char32_t Cp1252ToCodePoint(unsigned char byte);

// True when 1252 has a byte for the character.
bool Cp1252Holds(char32_t c);

void AppendUtf8(std::string& out, char32_t c);

// The well-formed UTF-8 sequence at text[at]: its length (1 to 4) with the
// character in `c`, or 0 when the byte there begins none.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& c);

// "U+2713".
std::string CodePointName(char32_t c);

}  // namespace tklang
