// Readable, stable forms of stored texts: the escaped form of --dump and of
// the texts quoted in messages, and JSON strings.
#pragma once

#include <string>
#include <string_view>

namespace tkcheck {

// Backslash, quotation mark, LF, CR, TAB, backspace and the zero byte as the
// language file writes them (\\ \" \n \r \t \b \0); other control bytes and
// bytes that are not well-formed UTF-8 as \xHH; everything else as it is.
std::string EscapeText(std::string_view bytes);

// EscapeText in quotation marks, cut after `limit` characters with "..." so
// that long texts stay readable in a message.
std::string QuoteText(std::string_view bytes, size_t limit = 40);

// The character that begins at text[at] for a message: 'x' for a printable
// character, byte 0xHH for a control byte or a byte that begins no
// well-formed UTF-8 sequence.
std::string DescribeCharacter(std::string_view text, size_t at);

// A JSON string literal, quotation marks included.
std::string JsonString(std::string_view text);

}  // namespace tkcheck
