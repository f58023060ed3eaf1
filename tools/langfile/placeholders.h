// Whether two texts have the same printf placeholders, which a translation
// must keep in the same order and of the same kind.
#pragma once

#include <string_view>

namespace tklang {

// True when the two have as many '%' signs (the library's guard) and
// conversions that take the same arguments in the same order; a
// conversion that is not well formed must be spelt the same in both.
bool SamePlaceholders(std::string_view a, std::string_view b);

}  // namespace tklang
