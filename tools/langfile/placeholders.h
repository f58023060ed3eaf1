// The printf placeholders of a text, which a translation must keep in the
// same order and of the same kind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tklang {

struct CPlaceholder {
  size_t offset = 0;  // of the '%'
  size_t length = 0;  // '%' through the conversion letter
};

// Every '%' sequence in order: a conversion ("%d", "%-5.2lf", "%s"), "%%",
// or a '%' that no conversion letter completes (length 1).
std::vector<CPlaceholder> FindPlaceholders(std::string_view text);

// True when the two texts take the same arguments in the same order and
// have as many '%' signs.
bool SamePlaceholders(std::string_view a, std::string_view b);

}  // namespace tklang
