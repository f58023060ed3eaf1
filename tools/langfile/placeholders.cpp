#include "placeholders.h"

#include <cstring>

namespace tklang {

namespace {

// What a placeholder takes: its length modifier and conversion letter.
std::string KindOf(std::string_view text, const CPlaceholder& p) {
  std::string kind;
  for (size_t i = p.offset + 1; i < p.offset + p.length; ++i) {
    char c = text[i];
    if (std::strchr("-+ #0123456789.'", c) == nullptr) kind += c;
  }
  return kind;
}

size_t Percents(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += c == '%' ? 1 : 0;
  return n;
}

}  // namespace

std::vector<CPlaceholder> FindPlaceholders(std::string_view text) {
  std::vector<CPlaceholder> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      found.push_back({i, 2});
      i = j;
      continue;
    }
    while (j < text.size() && std::strchr("-+ #0'", text[j]) != nullptr && text[j] != '\0') ++j;
    while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '*')) ++j;
    if (j < text.size() && text[j] == '.') {
      ++j;
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '*')) ++j;
    }
    while (j < text.size() && text[j] != '\0' && std::strchr("hlLqjztIw", text[j]) != nullptr) ++j;
    while (j < text.size() && (text[j] == '3' || text[j] == '2' || text[j] == '6' || text[j] == '4')) ++j;
    if (j < text.size() && text[j] != '\0' && std::strchr("diouxXeEfFgGaAcCsSpnZ", text[j]) != nullptr) {
      found.push_back({i, j + 1 - i});
      i = j;
    } else {
      found.push_back({i, 1});
    }
  }
  return found;
}

bool SamePlaceholders(std::string_view a, std::string_view b) {
  if (Percents(a) != Percents(b)) return false;
  std::vector<CPlaceholder> x = FindPlaceholders(a), y = FindPlaceholders(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (KindOf(a, x[i]) != KindOf(b, y[i])) return false;
  }
  return true;
}

}  // namespace tklang
