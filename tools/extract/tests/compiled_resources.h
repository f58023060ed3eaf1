// The texts a compiled resource file (.res) holds in its dialogs, menus and
// string tables, read from the file's documented layout, and kept where
// the library translates them: a dialog's caption, the texts of buttons,
// links and statics that show no picture and of read-only edits, menu
// items that are neither separators nor pictures, and every string of a
// string table, with its embedded zeros.
#pragma once

#include <string>
#include <vector>

namespace tkextract_test {

struct CCompiledText {
  enum class Kind { kDialog, kMenu, kString };
  Kind kind;
  std::string text;  // UTF-8
};

// False with the reason when `bytes` is not a well-formed .res file.
bool ReadCompiledTexts(const std::string& bytes, std::vector<CCompiledText>& texts, std::string& problem);

}  // namespace tkextract_test
