// Loads a language file through the library's exported calls and looks up
// each text of a list as a host would pass it, printing the translation the
// host gets, or what it gets instead.
//   translate_probe LANGUAGE-FILE HOST-TEXTS
// HOST-TEXTS holds one built-in text a line, as the host's 8-bit bytes,
// with the escapes \t, \n, \\ and \xHH.
#include <tolka2.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "utf8.h"

namespace {

std::string Unescape(const std::string& line) {
  std::string bytes;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      bytes += line[i];
      continue;
    }
    char e = line[++i];
    if (e == 't') {
      bytes += '\t';
    } else if (e == 'n') {
      bytes += '\n';
    } else if (e == 'x' && i + 2 < line.size()) {
      bytes += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += e;
    }
  }
  return bytes;
}

// UTF-16 units as UTF-8, line breaks and tabs escaped.
std::string Shown(const tkWideChar* units, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    unsigned long c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += tkcheck::EncodeUtf8(static_cast<uint32_t>(c));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: translate_probe LANGUAGE-FILE HOST-TEXTS\n");
    return 2;
  }
  std::basic_string<tkWideChar> path;
  for (const char* p = argv[1]; *p != 0; ++p) path += static_cast<tkWideChar>(static_cast<unsigned char>(*p));
  int index = -1;
  if (tkLoadLang(path.c_str(), &index) != 1) {
    std::printf("%s: not loaded\n", argv[1]);
    return 1;
  }
  std::ifstream texts(argv[2], std::ios::binary);
  std::string line;
  while (std::getline(texts, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string builtIn = Unescape(line);
    tkWideChar out[1024] = {};
    int n = tkTryTranslateStrW(index, out, 1024, builtIn.c_str(), 0);
    std::string shown;
    if (n > 0) {
      shown = Shown(out, static_cast<size_t>(n) - 1);
    } else {
      // Not translated (no entry, or an empty translation): the text itself.
      shown = tkTranslateStrW(index, out, 1024, builtIn.c_str(), 0) > 0 ? "(the built-in text)" : "(no text)";
    }
    std::printf("%s -> %s\n", line.c_str(), shown.c_str());
  }
  std::fflush(stdout);
  tkReset(index);
  return 0;
}
