// How far apart two texts are, in characters: the fewest insertions,
// deletions and replacements that turn one into the other.
#pragma once

#include <cstddef>
#include <string>

namespace tkmerge {

// The distance when it is at most `limit`, else limit + 1. Costs
// O(length * limit).
size_t BoundedEditDistance(const std::u32string& a, const std::u32string& b, size_t limit);

}  // namespace tkmerge
