// The escaped form of a text that an exchange format cannot carry as it
// is (a zero byte, a key's en dash written "\–", bytes that are not UTF-8):
// ASCII escapes a translator can read and keep, \\ \" \n \r \t \b \0 \– and
// \xHH, every other character as it is.
#pragma once

#include <string>
#include <string_view>

#include "language_file.h"

namespace tkexchange {

// True when the value `text` needs the escaped form to survive UTF-8 text.
bool NeedsEscapedForm(std::string_view text);
// True when the key of `pair` does: a dash the library keeps as UTF-8 needs
// it too, as UTF-8 text has one form of the dash only.
bool KeyNeedsEscapedForm(const tklang::CTextPair& pair);

std::string EscapedForm(std::string_view text);
// The key's escaped form: its dashes kept as UTF-8 written "\–".
std::string EscapedKeyForm(const tklang::CTextPair& pair);

// The text back; false for an escape that is not one of the form's. A
// value's "\–" is the dash, which means the same either way.
bool ReadEscapedForm(std::string_view form, std::string& text);
// The key back into `pair.key`, and into `pair.stored` when it has a "\–".
bool ReadEscapedKeyForm(std::string_view form, tklang::CTextPair& pair);

}  // namespace tkexchange
