// How far apart two texts are, in characters: the fewest insertions,
// deletions and replacements that turn one into the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tkmerge {

// The distance when it is at most `limit`, else limit + 1. Costs
// O(length * limit) time and O(limit) memory.
size_t BoundedEditDistance(const std::u32string& a, const std::u32string& b, size_t limit);

// The same answer, at a cost that grows with the distance itself rather
// than with the limit, and nothing for a common beginning and end.
size_t EditDistanceWithin(std::u32string_view a, std::u32string_view b, size_t limit);

}  // namespace tkmerge
