#include "fit_language.h"

#include <cstdio>
#include <cstring>

#include "language_reader.h"
#include "tool_files.h"
#include "utf8.h"

namespace tkfit {

namespace {

// The right-to-left scripts by their blocks; null for any other.
const char* RightToLeftScript(uint32_t c) {
  if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return "Hebrew";
  if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
      (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
    return "Arabic";
  if (c >= 0x0700 && c <= 0x074F) return "Syriac";
  if (c >= 0x0780 && c <= 0x07BF) return "Thaana";
  if (c >= 0x07C0 && c <= 0x07FF) return "N'Ko";
  return nullptr;
}

// Letters, roughly: ASCII letters and everything from Latin-1's letters up
// that is not punctuation, a symbol, a space or a mark of the general
// punctuation, arrows, box drawing and other symbol blocks.
bool IsLetter(uint32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x0300 && c <= 0x036F) return false;  // combining marks
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xFE00 && c <= 0xFE0F) return false;
  if (c == 0xFEFF || c == 0xFFFD) return false;
  // The punctuation and marks inside the right-to-left blocks.
  if ((c >= 0x0591 && c <= 0x05C7) || (c >= 0x060C && c <= 0x061F) || (c >= 0x064B && c <= 0x065F) ||
      (c >= 0x0660 && c <= 0x066D))
    return false;
  return true;
}

}  // namespace

std::string CFitLanguage::PlaceOf(const std::string& key) const {
  auto found = lines.find(key);
  if (found == lines.end()) return std::string();
  return path + ":" + std::to_string(found->second) + ":1";
}

bool ReadFitLanguage(const std::string& path, CFitLanguage& language, tklang::CDiagnostics& diagnostics,
                     std::string& problem) {
  std::string bytes;
  if (!tklang::ReadWholeFile(path, bytes, problem)) return false;
  tklang::CLanguageFile file = tklang::ReadLanguageFile(path, bytes, diagnostics);
  language.path = path;
  // The library keeps the last value of a key given twice.
  for (const tklang::CEntry& entry : file.entries) language.lines[tklang::LibraryKey(entry.pair)] = entry.line;
  if (language.rtlReason.empty()) DetectDirection(file, language);
  return true;
}

void DetectDirection(const tklang::CLanguageFile& file, CFitLanguage& language) {
  size_t letters = 0, rightToLeft = 0;
  std::unordered_map<std::string, size_t> scripts;
  for (const tklang::CEntry& entry : file.entries) {
    const std::string& value = entry.pair.value;
    for (size_t at = 0; at < value.size();) {
      size_t length = tkcheck::WellFormedLength(value, at);
      if (length == 0) {
        ++at;
        continue;
      }
      uint32_t c = tkcheck::CodePointAt(value, at);
      at += length;
      if (c == '%') {
        // A placeholder's letters are the program's, not the language's.
        while (at < value.size() && std::strchr("-+ #0123456789.*hlLqjzt", value[at]) != nullptr) ++at;
        if (at < value.size()) ++at;
        continue;
      }
      if (!IsLetter(c)) continue;
      ++letters;
      if (const char* script = RightToLeftScript(c)) {
        ++rightToLeft;
        ++scripts[script];
      }
    }
  }
  std::string main = "a right-to-left script";
  size_t most = 0;
  for (const auto& [name, count] : scripts) {
    if (count > most) {
      most = count;
      main = name;
    }
  }
  language.rightToLeft = letters > 0 && rightToLeft * 2 > letters;
  char share[16];
  std::snprintf(share, sizeof share, "%zu", letters == 0 ? 0 : (rightToLeft * 100 + letters / 2) / letters);
  if (letters == 0) {
    language.rtlReason = "left to right: its translations have no letters";
  } else if (language.rightToLeft) {
    language.rtlReason = std::string("right to left: ") + share + "% of the letters of its translations are " + main;
  } else {
    language.rtlReason = std::string("left to right: ") + share +
                         "% of the letters of its translations are in right-to-left scripts";
  }
}

}  // namespace tkfit
