#include "edit_distance.h"

#include <algorithm>
#include <vector>

namespace tkmerge {

size_t BoundedEditDistance(const std::u32string& a, const std::u32string& b, size_t limit) {
  const std::u32string& shorter = a.size() <= b.size() ? a : b;
  const std::u32string& longer = a.size() <= b.size() ? b : a;
  if (longer.size() - shorter.size() > limit) return limit + 1;
  const size_t n = shorter.size(), m = longer.size();
  const size_t beyond = limit + 1;
  // One row of the table over `shorter`, for each character of `longer`;
  // only cells within `limit` of the diagonal can stay within the limit.
  std::vector<size_t> row(n + 1), next(n + 1);
  for (size_t j = 0; j <= n; ++j) row[j] = std::min(j, beyond);
  for (size_t i = 1; i <= m; ++i) {
    size_t from = i > limit ? i - limit : 1;
    size_t to = std::min(n, i + limit);
    std::fill(next.begin(), next.end(), beyond);
    next[0] = std::min(i, beyond);
    size_t best = next[0];
    for (size_t j = from; j <= to; ++j) {
      size_t replace = row[j - 1] + (longer[i - 1] == shorter[j - 1] ? 0 : 1);
      size_t cost = std::min({replace, row[j] + 1, next[j - 1] + 1});
      next[j] = std::min(cost, beyond);
      best = std::min(best, next[j]);
    }
    if (best > limit) return beyond;
    row.swap(next);
  }
  return std::min(row[n], beyond);
}

}  // namespace tkmerge
