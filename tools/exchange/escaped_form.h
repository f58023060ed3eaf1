// The escaped form of a text that an exchange format cannot carry as it
// is (a zero byte, a "\–" key dash, bytes that are not UTF-8): ASCII
// escapes a translator can read and keep, \\ \" \n \r \t \b \0 \– and \xHH,
// every other character as it is.
#pragma once

#include <string>
#include <string_view>

namespace tkexchange {

// True when `text` (a key with marked dashes, or a value) needs the escaped
// form to survive UTF-8 text.
bool NeedsEscapedForm(std::string_view text);

std::string EscapedForm(std::string_view text);

// The text back; false for an escape that is not one of the form's.
bool ReadEscapedForm(std::string_view form, std::string& text);

// UTF-8 text for a format that holds nothing else: marked dashes as "–",
// bytes that begin no UTF-8 character as U+FFFD.
std::string ShownText(std::string_view text);

}  // namespace tkexchange
