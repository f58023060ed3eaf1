// The one writer of language files: what the library's parser reads back
// as the very same texts.
#pragma once

#include <string>
#include <string_view>

#include "language_file.h"

namespace tklang {

// A text in quotation marks with the escapes the parser decodes: \" \\ \n
// \r \t \b and \0; every other byte stands for itself. Read back as a value
// it gives exactly `text`; as a key, the loader's own conversion of the en
// dash applies (the character, as the host has it).
std::string QuoteLanguageText(std::string_view text);

// The key of `pair` quoted so that the library stores it as `pair.stored`
// says: an en dash it keeps as UTF-8 is written "\–".
std::string QuoteLanguageKey(const CTextPair& pair);

// `"key" = "value"`.
std::string EntryLine(const CTextPair& pair);

// The file: the header and a blank line, each entry with its comments above
// it and a blank line between entries, the trailer, then the retired
// entries. Lines end as the file's did (LF, or CR LF), after its
// byte-order mark if it had one.
std::string WriteLanguageFile(const CLanguageFile& file);

}  // namespace tklang
