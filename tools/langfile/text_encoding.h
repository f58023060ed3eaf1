// The encodings the tools read source texts in: Windows-1252, the ANSI code
// page of western systems, and UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace tklang {

enum class Encoding { kCp1252, kUtf8 };

// The encoding of a code page number; false for one the tools do not read.
bool EncodingOfCodePage(uint32_t codePage, Encoding& encoding);

// "UTF-8", "65001", "1252", "cp1252", "windows-1252" (in any letter case).
bool ParseEncodingName(std::string_view name, Encoding& encoding);

// The character a 1252 byte stands for, as the system's conversion (the
// library's, on the native build) decodes it: the five bytes 1252 leaves
// undefined give the C1 control of the same value.
char32_t Cp1252ToCodePoint(unsigned char byte);

}  // namespace tklang
