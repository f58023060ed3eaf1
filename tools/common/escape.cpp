/*
 * Turns stored bytes into forms fit for messages, dumps and JSON. AppendEscaped handles one
 * character and returns the bytes it used, at least 1, which is what carries EscapeText and
 * QuoteText forward. JsonString has a loop of its own, because JSON knows neither \x nor \0.
 */
#include "escape.h"

#include <cstdio>

#include "utf8.h"

namespace tkcheck {

namespace {
// The unsigned parameter matters: a negative char would be widened and print as FFFFFFE9 instead
// of E9.
std::string Hex(unsigned char b) {
  char buffer[5];
  std::snprintf(buffer, sizeof buffer, "%02X", b);
  return buffer;
}

// Appends the escaped form of the character at text[i]; returns its length.
size_t AppendEscaped(std::string& out, std::string_view text, size_t i) {
  unsigned char b = static_cast<unsigned char>(text[i]);
  switch (b) {
    case '\\': out += "\\\\"; return 1;
    case '"': out += "\\\""; return 1;
    case 0x0A: out += "\\n"; return 1;
    case 0x0D: out += "\\r"; return 1;
    case 0x09: out += "\\t"; return 1;
    case 0x08: out += "\\b"; return 1;
    case 0x00: out += "\\0"; return 1;
    default: break;
  }
  // Control bytes are well-formed UTF-8 of length 1, so they must be caught before the length test
  // or they would be copied raw.
  if (b < 0x20 || b == 0x7F) {
    out += "\\x" + Hex(b);
    return 1;
  }
  size_t length = WellFormedLength(text, i);
  if (length == 0) {
    out += "\\x" + Hex(b);
    return 1;
  }
  out.append(text.substr(i, length));
  return length;
}
}  // namespace

std::string EscapeText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) i += AppendEscaped(out, bytes, i);
  return out;
}

std::string QuoteText(std::string_view bytes, size_t limit) {
  std::string out = "\"";
  size_t characters = 0;
  size_t i = 0;
  while (i < bytes.size() && characters < limit) {
    i += AppendEscaped(out, bytes, i);
    ++characters;
  }
  out += '"';
  // The dots stand outside the quotation marks, so they cannot be taken for part of the text. A
  // text of exactly `limit` characters gets none.
  if (i < bytes.size()) out += "...";
  return out;
}

// `at` must lie inside `text`, as the byte is read before any check.
std::string DescribeCharacter(std::string_view text, size_t at) {
  unsigned char b = static_cast<unsigned char>(text[at]);
  size_t length = WellFormedLength(text, at);
  if (length == 0 || b < 0x20 || b == 0x7F) return "byte 0x" + Hex(b);
  if (b == '\'') return "\"'\"";
  return "'" + std::string(text.substr(at, length)) + "'";
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    size_t length = WellFormedLength(text, i);
    if (length == 0) {
      out += "\\ufffd";  // JSON text is UTF-8: a stray byte cannot stand
      ++i;
      continue;
    }
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0D: out += "\\r"; break;
      case 0x09: out += "\\t"; break;
      default:
        if (b < 0x20) {
          out += "\\u00" + Hex(b);
        } else {
          out.append(text.substr(i, length));
        }
    }
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace tkcheck
