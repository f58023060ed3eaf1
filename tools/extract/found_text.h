// What a reader finds: the texts of one source, in order, each with the
// line it stands on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tkextract {

struct CFoundText {
  std::string text;  // UTF-8
  uint32_t line = 0;
  std::string path{};              // of the file it stands in, when not the source's own
  std::vector<std::string> notes{};  // for translators, from the comment before it
};

using CFoundTexts = std::vector<CFoundText>;

}  // namespace tkextract
