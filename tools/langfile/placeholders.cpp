/*
 * Compares the printf conversions of two texts pair by pair, after the cheap count of '%' signs
 * has ruled out plain mismatches.
 */
#include "placeholders.h"

#include <algorithm>
#include <vector>

#include "printf_format.h"

namespace tklang {

bool SamePlaceholders(std::string_view a, std::string_view b) {
  if (std::count(a.begin(), a.end(), '%') != std::count(b.begin(), b.end(), '%')) return false;
  std::vector<tktext::CConversion> x = tktext::ParseConversions(a), y = tktext::ParseConversions(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    // A well-formed conversion against a malformed one fails both branches, so the texts count as
    // different.
    bool same = x[i].wellFormed && y[i].wellFormed
                    ? tktext::TakeSameArguments(x[i], y[i])
                    : !x[i].wellFormed && !y[i].wellFormed &&
                          a.substr(x[i].offset, x[i].length) == b.substr(y[i].offset, y[i].length);
    if (!same) return false;
  }
  return true;
}

}  // namespace tklang
