// Pseudo-translates arbitrary texts, left to right and right to left (the
// first byte's lowest bit picks), the rest of the input being the text.
// Checks, besides what the sanitizers see:
// - the result of a UTF-8 text is well-formed UTF-8 up to its first zero
//   byte, and the same on a second run;
// - no placeholder is lost: as many '%' signs (the library's guard) and
//   every well-formed placeholder as it was written, in order;
// - no marker is lost: each '&' stays, with the same letter or digit it
//   marks, and "&&" stays a literal ampersand;
// - link markup (<a ...> and </a>) stays as it is, tag by tag;
// - the pieces after the first zero byte stay as they are.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "printf_format.h"
#include "pseudo.h"
#include "utf8.h"

namespace {

using tkfuzz::Require;

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// For each marker '&' in order, the letter or digit it marks, or '*' for
// anything else; "&&" as '&'.
std::string Markers(std::string_view text) {
  std::string markers;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (next == '&') {
      markers += '&';
      ++i;
    } else {
      markers += IsAsciiLetterOrDigit(next) ? next : '*';
    }
  }
  return markers;
}

// The well-formed placeholders as written. A '%' that begins none may be
// read otherwise once the ending punctuation stands apart ("%." is "%"
// and "."), which no formatting function cares about.
std::vector<std::string_view> Placeholders(std::string_view text) {
  std::vector<std::string_view> written;
  for (const tktext::CConversion& c : tktext::ParseConversions(text)) {
    if (c.wellFormed) written.push_back(text.substr(c.offset, c.length));
  }
  return written;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The link control's tags, each within a line: "<a>", "<a ...>" and "</a>".
std::vector<std::string_view> LinkTags(std::string_view text) {
  std::vector<std::string_view> tags;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<' || i + 2 >= text.size()) continue;
    size_t end = std::string_view::npos;
    if (text[i + 1] == '/' && Lower(text[i + 2]) == 'a' && i + 3 < text.size() && text[i + 3] == '>') {
      end = i + 4;
    } else if (Lower(text[i + 1]) == 'a' && (text[i + 2] == '>' || text[i + 2] == ' ')) {
      size_t close = text.find('>', i);
      size_t stop = text.find_first_of(std::string_view("\n\t\0", 3), i);
      if (close != std::string_view::npos && (stop == std::string_view::npos || close < stop)) end = close + 1;
    }
    if (end == std::string_view::npos) continue;
    tags.push_back(text.substr(i, end - i));
    i = end - 1;
  }
  return tags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  tkpseudo::CPseudoSettings settings;
  settings.rightToLeft = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string pseudo = tkpseudo::PseudoTranslate(text, settings);

  const size_t zero = text.find('\0');
  std::string_view shown = std::string_view(text).substr(0, zero);
  std::string_view shownPseudo = std::string_view(pseudo).substr(0, pseudo.find('\0'));
  // Bytes that are no UTF-8 become U+FFFD, but the accelerator after a tab
  // is kept as it stands.
  Require(tkcheck::FirstIllFormed(shown) != std::string::npos ||
              tkcheck::FirstIllFormed(shownPseudo) == std::string::npos,
          "the result of a UTF-8 text is not UTF-8");
  Require(tkpseudo::PseudoTranslate(text, settings) == pseudo, "a second run gives another result");
  Require(std::count(pseudo.begin(), pseudo.end(), '%') == std::count(text.begin(), text.end(), '%'),
          "the number of '%' signs changes");
  Require(Placeholders(pseudo) == Placeholders(text), "a placeholder is lost");
  Require(Markers(pseudo) == Markers(text), "a marker or its letter is lost");
  Require(LinkTags(shownPseudo) == LinkTags(shown), "link markup is lost");
  if (zero != std::string::npos) {
    Require(pseudo.size() >= text.size() - zero &&
                pseudo.compare(pseudo.size() - (text.size() - zero), std::string::npos, text, zero) == 0,
            "the pieces after the first zero are changed");
  }
  return 0;
}
