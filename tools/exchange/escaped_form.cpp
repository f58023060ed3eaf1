#include "escaped_form.h"

#include <vector>

#include "escape.h"
#include "utf8.h"

namespace tkexchange {

namespace {

const char kDash[] = "\xE2\x80\x93";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes `form` into `text`; the offsets in `text` of the dashes written
// "\–" go into `escapedDashes`.
bool Decode(std::string_view form, std::string& text, std::vector<size_t>& escapedDashes) {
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
        int high = i + 2 < form.size() ? HexDigit(form[i + 1]) : -1;
        int low = high >= 0 ? HexDigit(form[i + 2]) : -1;
        if (low < 0) return false;
        text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        if (form.compare(i, 3, kDash) != 0) return false;
        escapedDashes.push_back(text.size());
        text += kDash;
        i += 2;
    }
  }
  return true;
}

}  // namespace

bool NeedsEscapedForm(std::string_view text) {
  return text.find('\0') != std::string_view::npos || tkcheck::FirstIllFormed(text) != std::string_view::npos;
}

bool KeyNeedsEscapedForm(const tklang::CTextPair& pair) {
  return NeedsEscapedForm(pair.key) || !tklang::Utf8Dashes(pair).empty();
}

std::string EscapedForm(std::string_view text) { return tkcheck::EscapeText(text); }

std::string EscapedKeyForm(const tklang::CTextPair& pair) {
  std::string_view key = pair.key;
  std::string out;
  size_t from = 0;
  for (size_t at : tklang::Utf8Dashes(pair)) {
    out += tkcheck::EscapeText(key.substr(from, at - from));
    out += "\\";
    out += kDash;
    from = at + 3;
  }
  out += tkcheck::EscapeText(key.substr(from));
  return out;
}

bool ReadEscapedForm(std::string_view form, std::string& text) {
  std::vector<size_t> dashes;
  return Decode(form, text, dashes);
}

bool ReadEscapedKeyForm(std::string_view form, tklang::CTextPair& pair) {
  std::vector<size_t> dashes;
  if (!Decode(form, pair.key, dashes)) return false;
  pair.stored = dashes.empty() ? std::string() : tklang::StoredKey(pair.key, dashes);
  return true;
}

}  // namespace tkexchange
