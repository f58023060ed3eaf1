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
  // A common beginning and end change nothing.
  size_t front = 0;
  while (front < a.size() && front < b.size() && a[front] == b[front]) ++front;
  a.remove_prefix(front);
  b.remove_prefix(front);
  size_t back = 0;
  while (back < a.size() && back < b.size() && a[a.size() - 1 - back] == b[b.size() - 1 - back]) ++back;
  a.remove_suffix(back);
  b.remove_suffix(back);
  size_t difference = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (difference > limit) return limit + 1;
  std::u32string x(a), y(b);
  // The band grows from a narrow one, so that close texts cost little
  // however long they are.
  for (size_t band = std::min(limit, std::max<size_t>(16, difference));; band = std::min(limit, band * 4)) {
    size_t distance = BoundedEditDistance(x, y, band);
    if (distance <= band || band == limit) return distance <= band ? distance : limit + 1;
  }
}

}  // namespace tkmerge
