// Checks of a translation against its built-in text that concern how it
// reads, not whether the library uses it. Each can be switched off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tkcheck {

enum class QualityCheck { kMnemonic, kAccelerator, kWhitespace, kPunctuation };

struct CQualityCheckName {
  QualityCheck check;
  const char* name;  // as in --no-<name>
};
extern const CQualityCheckName kQualityChecks[4];
const char* NameOf(QualityCheck check);

struct CQualityFinding {
  QualityCheck check;
  std::string message;
};

// `enabled` is indexed by QualityCheck. Both texts are the stored bytes.
std::vector<CQualityFinding> CheckQuality(std::string_view builtIn, std::string_view translation,
                                          const bool enabled[4]);

// The number of '&' mnemonic markers: a doubled '&' is a literal ampersand.
size_t CountMnemonics(std::string_view text);

// The ending punctuation, from the end of the text before any accelerator
// and trailing whitespace: "...", ":", "?", "!", "." or "" for none.
// Equivalent characters of other scripts (the ellipsis character, the full
// width forms, the ideographic full stop) count as the plain ones.
std::string EndingPunctuation(std::string_view text);

}  // namespace tkcheck
