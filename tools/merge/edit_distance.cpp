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
  // Only cells within `limit` of the diagonal can stay within the limit:
  // each row of the table over `shorter` keeps that band alone, cell j of
  // row i at j - i + limit.
  const size_t width = 2 * limit + 1;
  std::vector<size_t> row(width, beyond), next(width, beyond);
  for (size_t j = 0; j <= std::min(n, limit); ++j) row[j + limit] = j;
  for (size_t i = 1; i <= m; ++i) {
    std::fill(next.begin(), next.end(), beyond);
    size_t from = i > limit ? i - limit : 0;
    size_t to = std::min(n, i + limit);
    size_t best = beyond;
    for (size_t j = from; j <= to; ++j) {
      size_t d = j + limit - i;
      size_t cost = j == 0 ? i : row[d] + (longer[i - 1] == shorter[j - 1] ? 0 : 1);
      if (d + 1 < width) cost = std::min(cost, row[d + 1] + 1);
      if (j > from) cost = std::min(cost, next[d - 1] + 1);
      next[d] = std::min(cost, beyond);
      best = std::min(best, next[d]);
    }
    if (best > limit) return beyond;
    row.swap(next);
  }
  return std::min(row[n + limit - m], beyond);
}

size_t EditDistanceWithin(std::u32string_view a, std::u32string_view b, size_t limit) {
  const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
  const long target = m - n;  // the diagonal (j - i) on which both texts end
  const long most = static_cast<long>(std::min(limit, a.size() + b.size()));
  if (target > most || -target > most) return limit + 1;
  // For each number of edits e, the furthest position i in `a` that e
  // edits reach on each diagonal k, equal characters followed for free:
  // close texts cost little however long they are.
  const long unreached = -(n + m + 2);
  std::vector<long> row(static_cast<size_t>(2 * most + 3), unreached), next(row.size(), unreached);
  const auto at = [&](std::vector<long>& v, long k) -> long& { return v[static_cast<size_t>(k + most + 1)]; };
  for (long e = 0; e <= most; ++e) {
    for (long k = std::max(-e, -n); k <= std::min(e, m); ++k) {
      long i = 0;
      if (e > 0) {
        i = std::max({at(row, k) + 1, k + 1 <= most ? at(row, k + 1) + 1 : unreached,
                      k - 1 >= -most ? at(row, k - 1) : unreached});
        if (i < 0 || i + k < 0) {
          at(next, k) = unreached;
          continue;
        }
      } else if (k != 0) {
        continue;
      }
      i = std::min({i, n, m - k});
      while (i < n && i + k < m && a[static_cast<size_t>(i)] == b[static_cast<size_t>(i + k)]) ++i;
      at(next, k) = i;
      if (k == target && i == n) return static_cast<size_t>(e);
    }
    row.swap(next);
  }
  return limit + 1;
}

}  // namespace tkmerge
