#include "reworded_search.h"

#include <algorithm>
#include <limits>

#include "edit_distance.h"
#include "placeholders.h"
#include "utf8.h"

namespace tkmerge {

namespace {

constexpr size_t kScanAtMost = 32;       // old texts of a fitting length measured all, when no more
constexpr size_t kShortText = 12;        // characters: a text shorter is measured against all in reach
constexpr size_t kMeasuredFirst = 16;    // those sharing the most rare runs, measured first
constexpr size_t kMeasuredWithoutMatch = 128;  // and further, while none is a match
constexpr size_t kMeasuredAtMost = 1024;  // old texts that hold a piece, measured for a closer one
constexpr size_t kHoldingAtMost = 16384;  // holders of the pieces' runs, counted
constexpr size_t kCountedAtMost = 1024;  // holders of runs counted for one search, the rarest runs first
constexpr size_t kFarthest = 1000;        // characters of difference, however long the texts

uint64_t RunAt(const std::u32string& letters, size_t i) {
  const auto bits = [](char32_t c) { return static_cast<uint64_t>(c) & 0x1FFFFF; };
  return bits(letters[i]) << 42 | bits(letters[i + 1]) << 21 | bits(letters[i + 2]);
}

std::vector<uint64_t> DistinctRuns(const std::u32string& letters) {
  std::vector<uint64_t> runs;
  if (letters.size() < 3) return runs;
  runs.reserve(letters.size() - 2);
  for (size_t i = 0; i + 3 <= letters.size(); ++i) runs.push_back(RunAt(letters, i));
  std::sort(runs.begin(), runs.end());
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  return runs;
}

// A distance found, and the old text's position: the smaller pair wins.
struct CFound {
  size_t distance = std::numeric_limits<size_t>::max();
  size_t old = kNoText;
  void Offer(size_t d, size_t at) {
    if (d == kNoText) return;
    if (d < distance || (d == distance && at < old)) {
      distance = d;
      old = at;
    }
  }
};

}  // namespace

std::u32string Letters(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += U'&';
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    size_t length = tkcheck::WellFormedLength(text, i);
    out += static_cast<char32_t>(tkcheck::CodePointAt(text, i));
    i += length == 0 ? 1 : length;
  }
  return out;
}

CRewordedSearch::CRewordedSearch(std::vector<std::string> oldTexts) {
  old_.reserve(oldTexts.size());
  for (std::string& text : oldTexts) {
    std::u32string letters = Letters(text);
    for (uint64_t run : DistinctRuns(letters)) holders_[run].push_back(static_cast<uint32_t>(old_.size()));
    old_.push_back({std::move(text), std::move(letters)});
  }
  byLength_.resize(old_.size());
  for (uint32_t i = 0; i < old_.size(); ++i) byLength_[i] = i;
  std::stable_sort(byLength_.begin(), byLength_.end(),
                   [&](uint32_t a, uint32_t b) { return old_[a].letters.size() < old_[b].letters.size(); });
  shared_.assign(old_.size(), 0);
  for (const COld& text : old_) lengths_.push_back(static_cast<uint32_t>(text.letters.size()));
}

size_t CRewordedSearch::Distance(const std::string& text, const std::u32string& letters, uint32_t old,
                                 size_t limit) const {
  const COld& candidate = old_[old];
  size_t longer = std::max(letters.size(), candidate.letters.size());
  if (longer == 0) return kNoText;
  limit = std::min({limit, longer / 3, kFarthest});
  size_t distance = EditDistanceWithin(letters, candidate.letters, limit);
  if (distance > limit || !tklang::SamePlaceholders(text, candidate.text)) return kNoText;
  return distance;
}

bool CRewordedSearch::InLengthRange(size_t length, uint32_t old) const {
  size_t other = lengths_[old];
  size_t difference = length > other ? length - other : other - length;
  return difference <= std::min(std::max(length, other) / 3, kFarthest);
}

const std::vector<uint32_t>* CRewordedSearch::Holders(uint64_t run) const {
  auto found = holders_.find(run);
  return found == holders_.end() ? nullptr : &found->second;
}

size_t CRewordedSearch::ClosestByScan(const std::string& text) const {
  std::u32string letters = Letters(text);
  CFound best;
  for (uint32_t i = 0; i < old_.size() && best.distance != 0; ++i) {
    size_t limit = best.old == kNoText ? std::numeric_limits<size_t>::max() : best.distance - 1;
    best.Offer(Distance(text, letters, i, limit), i);
  }
  return best.old;
}

size_t CRewordedSearch::Closest(const std::string& text) const {
  std::u32string letters = Letters(text);
  const size_t n = letters.size();
  const size_t unlimited = std::numeric_limits<size_t>::max();
  // The old texts whose length leaves them within reach.
  auto first = std::lower_bound(byLength_.begin(), byLength_.end(), n - n / 3 - (n > 0 ? 1 : 0),
                                [&](uint32_t old, size_t length) { return old_[old].letters.size() < length; });
  auto last = std::upper_bound(first, byLength_.end(), n + n / 2 + 1,
                               [&](size_t length, uint32_t old) { return length < old_[old].letters.size(); });
  CFound best;
  // Short texts are measured all: an old one too short to hold a run may be in reach.
  if (static_cast<size_t>(last - first) <= kScanAtMost || n < kShortText) {
    for (auto at = first; at != last; ++at) {
      if (InLengthRange(n, *at)) best.Offer(Distance(text, letters, *at, unlimited), *at);
    }
    return best.old;
  }

  // The old texts that share the most rare runs with the new one: the
  // closest is most likely among them.
  std::vector<std::pair<size_t, uint64_t>> rated;  // holders, run
  std::vector<uint64_t> runs = DistinctRuns(letters);
  for (uint64_t run : runs) {
    if (const std::vector<uint32_t>* holders = Holders(run)) rated.emplace_back(holders->size(), run);
  }
  std::sort(rated.begin(), rated.end());
  std::vector<uint32_t> touched;
  size_t counted = 0;
  for (size_t r = 0; r < rated.size() && (r == 0 || counted + rated[r].first <= kCountedAtMost); ++r) {
    counted += rated[r].first;
    for (uint32_t old : *Holders(rated[r].second)) {
      if (!InLengthRange(n, old)) continue;
      if (shared_[old]++ == 0) touched.push_back(old);
    }
  }
  const auto moreShared = [&](uint32_t a, uint32_t b) {
    return shared_[a] != shared_[b] ? shared_[a] > shared_[b] : a < b;
  };
  const auto measure = [&](size_t from, size_t to) {
    to = std::min(to, touched.size());
    if (from >= to) return;
    std::partial_sort(touched.begin() + static_cast<long>(from), touched.begin() + static_cast<long>(to), touched.end(),
                      moreShared);
    for (size_t i = from; i < to; ++i)
      best.Offer(Distance(text, letters, touched[i], best.old == kNoText ? unlimited : best.distance), touched[i]);
  };
  measure(0, kMeasuredFirst);
  if (best.old == kNoText) measure(kMeasuredFirst, kMeasuredWithoutMatch);
  for (uint32_t old : touched) shared_[old] = 0;

  // Of P separate pieces of the new text, d edits change at most d: an
  // old text within the distance d found holds at least P - d of them
  // unchanged, and so each one's rarest run.
  if (best.old == kNoText) return best.old;
  const size_t d = best.distance;
  const size_t pieces = std::min(n / 3, 2 * (d + 1));
  if (pieces < d + 1) return best.old;
  std::vector<const std::vector<uint32_t>*> rarest;
  size_t holding = 0, unheld = 0;
  for (size_t piece = 0; piece < pieces; ++piece) {
    size_t from = piece * n / pieces, to = (piece + 1) * n / pieces;
    const std::vector<uint32_t>* piecesRarest = nullptr;
    bool held = true;
    for (size_t i = from; i + 3 <= to && held; ++i) {
      const std::vector<uint32_t>* holders = Holders(RunAt(letters, i));
      held = holders != nullptr;  // a run no old text holds: nor does any the whole piece
      if (held && (piecesRarest == nullptr || holders->size() < piecesRarest->size())) piecesRarest = holders;
    }
    if (!held || piecesRarest == nullptr) {
      ++unheld;
      continue;
    }
    rarest.push_back(piecesRarest);
    holding += piecesRarest->size();
  }
  if (unheld > d || holding > kHoldingAtMost) return best.old;  // none nearer, or pieces too common to tell
  const size_t needed = pieces - d;
  std::vector<uint32_t> nearer;
  for (const std::vector<uint32_t>* holders : rarest) {
    for (uint32_t old : *holders) {
      if (++shared_[old] == 1) nearer.push_back(old);
    }
  }
  std::vector<uint32_t> measured;
  for (uint32_t old : nearer) {
    if (shared_[old] >= needed && old != best.old && InLengthRange(n, old)) measured.push_back(old);
    shared_[old] = 0;
  }
  std::sort(measured.begin(), measured.end());
  if (measured.size() > kMeasuredAtMost) measured.resize(kMeasuredAtMost);
  for (uint32_t old : measured) best.Offer(Distance(text, letters, old, best.distance), old);
  return best.old;
}

}  // namespace tkmerge
