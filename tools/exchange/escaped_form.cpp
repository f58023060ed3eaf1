/*
 * Writes a text with backslash escapes and reads it back. EscapedForm passes the stretches between
 * marked dashes to EscapeText and writes the dashes itself, and ReadEscapedForm undoes both.
 * ShownText is one-way, since it replaces bad bytes.
 */
#include "escaped_form.h"

#include "escape.h"
#include "key_forms.h"
#include "utf8.h"

namespace tkexchange {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool NeedsEscapedForm(std::string_view text) {
  return text.find('\0') != std::string_view::npos || text.find(kUtf8Dash) != std::string_view::npos ||
         tkcheck::FirstIllFormed(text) != std::string_view::npos;
}

std::string EscapedForm(std::string_view text) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(kUtf8Dash); at != std::string_view::npos; at = text.find(kUtf8Dash, from)) {
    out += tkcheck::EscapeText(text.substr(from, at - from));
    out += "\\\xE2\x80\x93";
    from = at + 2;
  }
  out += tkcheck::EscapeText(text.substr(from));
  return out;
}

bool ReadEscapedForm(std::string_view form, std::string& text) {
  // On false, text holds what was read before the bad escape.
  text.clear();
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '\\') {
      text += form[i];
      continue;
    }
    if (++i >= form.size()) return false;
    switch (form[i]) {
      case '\\': text += '\\'; break;
      case '"': text += '"'; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case 'b': text += '\b'; break;
      case '0': text += '\0'; break;
      case 'x': {
        // A missing or wrong first digit makes low -1 as well, so one test covers both: \x4 fails,
        // \x41 gives 4 * 16 + 1 = 65.
        int high = i + 2 < form.size() ? HexDigit(form[i + 1]) : -1;
        int low = high >= 0 ? HexDigit(form[i + 2]) : -1;
        if (low < 0) return false;
        text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        // compare shortens its range at the end of form, so a dash cut off there is refused. i
        // moves 2 here and 1 in the loop, past all three bytes.
        if (form.compare(i, 3, "\xE2\x80\x93") != 0) return false;
        text += kUtf8Dash;
        i += 2;
    }
  }
  return true;
}

std::string ShownText(std::string_view text) {
  std::string plain = PlainKey(text);
  std::string out;
  for (size_t i = 0; i < plain.size();) {
    size_t length = tkcheck::WellFormedLength(plain, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(plain, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace tkexchange
