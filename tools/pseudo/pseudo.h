// Pseudo-translations: texts that look translated, so that a developer
// sees truncation and encoding problems before any translator starts.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tkpseudo {

struct CPseudoSettings {
  bool rightToLeft = false;
};

// Each line of `text` with its letters as accented look-alikes, about a
// third longer and in brackets. What a program or the library relies on
// stays exactly as it is: each '&' with the letter or digit after it
// ("&&" too; a placeholder or markup after it is kept as such),
// the tab and the accelerator text after it, printf placeholders, link
// markup (<a ...> and </a>), line breaks, and the whitespace and ending
// punctuation (... : ? ! .) at each end of a line. Right to left, each line
// is shown mirrored (a right-to-left override around all but the
// placeholders) and ending punctuation carries a right-to-left mark. The
// pieces after a zero byte (a file dialog's patterns) are kept as they are.
std::string PseudoTranslate(std::string_view text, const CPseudoSettings& settings);

int RunPseudo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char kPseudoHelp[];

}  // namespace tkpseudo
