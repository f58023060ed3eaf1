// Text in a PO file's charset converted to UTF-8, as gettext converts it:
// with the system's converter (iconv on Linux; on Windows
// MultiByteToWideChar with the code page of the charset, from a table of
// the charsets PO files name).
#pragma once

#include <string>
#include <string_view>

namespace tkexchange {

// True for a name that means UTF-8 (or its ASCII subset), which needs no
// conversion.
bool IsUtf8Charset(std::string_view charset);

// False with the reason in `problem` for a charset this build cannot
// convert, or bytes that are not text in it (`badOffset` then says where).
bool ConvertToUtf8(std::string_view charset, std::string_view bytes, std::string& utf8, std::string& problem,
                   size_t& badOffset);

}  // namespace tkexchange
