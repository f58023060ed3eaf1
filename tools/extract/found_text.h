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
};

using CFoundTexts = std::vector<CFoundText>;

}  // namespace tkextract
