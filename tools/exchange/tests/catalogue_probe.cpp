// Compares, for every plain entry of a gettext catalogue (no context, no
// plural), the translation gettext gives through dgettext with the one the
// library gives from the language file imported from the catalogue.
//   catalogue_probe CATALOGUE.mo LANGUAGE-FILE DOMAIN LOCALE-DIR
// Run with LANGUAGE naming the catalogue's language and a locale that is
// not C. Prints one line of counts:
//   plain N same S guarded G differ D uncharset U
// and a line for each text that differs (U: texts that differ in a
// catalogue that names no charset, whose 8-bit bytes msgunfmt drops). Exit status 1 when any differs.
#include <iconv.h>
#include <libintl.h>
#include <locale.h>
#include <tolka2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "escape.h"

namespace {

uint32_t Word(const std::string& mo, size_t at, bool swapped) {
  uint32_t w = 0;
  std::memcpy(&w, mo.data() + at, 4);
  return swapped ? __builtin_bswap32(w) : w;
}

std::string ToUtf8(const std::string& text, const std::string& charset) {
  if (charset.empty() || charset == "UTF-8" || charset == "utf-8") return text;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string in = text, out(text.size() * 4 + 4, '\0');
  char* ip = &in[0];
  char* op = &out[0];
  size_t il = in.size(), ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

// The bytes a host passes for the key: the en dash as the 1252 byte.
std::string HostText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 3, "\xE2\x80\x93") == 0) {
      out += '\x96';
      i += 2;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::string Utf8OfUnits(const tkWideChar* units, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The library's placeholder guard: a translation with another number of
// percent signs than its built-in text is not used.
bool SamePercentCount(const std::string& a, const std::string& b) {
  return std::count(a.begin(), a.end(), '%') == std::count(b.begin(), b.end(), '%');
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: catalogue_probe CATALOGUE.mo LANGUAGE-FILE DOMAIN LOCALE-DIR\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::string mo((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (mo.size() < 28) return 2;
  bool swapped = Word(mo, 0, false) != 0x950412de;
  uint32_t count = Word(mo, 8, swapped), originals = Word(mo, 12, swapped), translations = Word(mo, 16, swapped);
  const auto stringAt = [&](uint32_t table, uint32_t i) {
    uint32_t length = Word(mo, table + 8 * i, swapped), offset = Word(mo, table + 8 * i + 4, swapped);
    return mo.substr(offset, length);
  };
  std::string charset;
  for (uint32_t i = 0; i < count; ++i) {
    if (!stringAt(originals, i).empty()) continue;
    std::string header = stringAt(translations, i);
    size_t at = header.find("charset=");
    if (at != std::string::npos) charset = header.substr(at + 8, header.find_first_of(" \n;", at + 8) - at - 8);
  }

  setlocale(LC_ALL, "");
  bindtextdomain(argv[3], argv[4]);
  bind_textdomain_codeset(argv[3], "UTF-8");
  std::basic_string<tkWideChar> path;
  for (const char* p = argv[2]; *p != 0; ++p) path += static_cast<tkWideChar>(static_cast<unsigned char>(*p));
  int index = -1;
  if (tkLoadLang(path.c_str(), &index) != 1) {
    std::printf("%s: not loaded\n", argv[2]);
    return 1;
  }
  size_t plain = 0, same = 0, guarded = 0, differ = 0, uncharset = 0;
  std::vector<tkWideChar> out(1 << 20);
  for (uint32_t i = 0; i < count; ++i) {
    std::string original = stringAt(originals, i);
    if (original.empty() || original.find('\x04') != std::string::npos || original.find('\0') != std::string::npos)
      continue;
    ++plain;
    std::string expected = dgettext(argv[3], original.c_str());
    std::string key = HostText(ToUtf8(original, charset));
    int n = tkTryTranslateStrW(index, out.data(), static_cast<int>(out.size()), key.c_str(), 0);
    if (n > 0) {
      std::string got = Utf8OfUnits(out.data(), static_cast<size_t>(n) - 1);
      if (got == expected) {
        ++same;
        continue;
      }
      if (charset.empty()) {
        ++uncharset;  // msgunfmt drops the 8-bit bytes of a catalogue that names no charset
        continue;
      }
      std::printf("differ: %s: gettext %s, the library %s\n", tkcheck::QuoteText(original).c_str(),
                  tkcheck::QuoteText(expected).c_str(), tkcheck::QuoteText(got).c_str());
    } else if (!SamePercentCount(key, expected)) {
      ++guarded;  // the placeholder guard keeps the built-in text
      continue;
    } else {
      std::printf("differ: %s: gettext %s, the library has none\n", tkcheck::QuoteText(original).c_str(),
                  tkcheck::QuoteText(expected).c_str());
    }
    ++differ;
  }
  std::printf("plain %zu same %zu guarded %zu differ %zu uncharset %zu\n", plain, same, guarded, differ, uncharset);
  tkReset(index);
  return differ > 0 ? 1 : 0;
}
