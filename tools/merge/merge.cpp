#include "merge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "edit_distance.h"
#include "placeholders.h"
#include "utf8.h"

namespace tkmerge {

namespace {

using tklang::CEntry;
using tklang::CLanguageFile;
using tklang::CTextPair;

// The characters of a text without its '&' mnemonic markers ("&&" stays
// one '&'): a moved marker makes no difference to how close two texts are.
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

// An old pair that a new text may have been reworded from.
struct CCandidate {
  CTextPair pair;
  std::u32string letters;
  size_t source = 0;      // the old entry it came from, or npos for a retired one
  bool suggested = false;
};

// The closest candidate within a third of the longer text's length, with
// the same placeholders; the earliest of equally close ones.
CCandidate* Closest(const std::string& text, std::vector<CCandidate>& candidates) {
  std::u32string letters = Letters(text);
  CCandidate* best = nullptr;
  size_t bestDistance = 0;
  for (CCandidate& candidate : candidates) {
    size_t longer = std::max(letters.size(), candidate.letters.size());
    size_t limit = longer / 3;
    if (best != nullptr) {
      if (bestDistance == 0) break;
      limit = std::min(limit, bestDistance - 1);  // only a closer one replaces it
    }
    if (longer == 0 || BoundedEditDistance(letters, candidate.letters, limit) > limit) continue;
    if (!tklang::SamePlaceholders(text, candidate.pair.key)) continue;
    best = &candidate;
    bestDistance = BoundedEditDistance(letters, candidate.letters, limit);
  }
  return best;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

CLanguageFile MergeTranslation(const CLanguageFile& translation, const std::string& translationPath,
                               const CLanguageFile& templateFile, CMergeCounts& counts,
                               tklang::CDiagnostics& diagnostics) {
  // The translation's entries by key; of a key given twice the later
  // translation counts, as in the library, and the comments of both stay.
  std::vector<CEntry> old;
  std::map<std::string, size_t> oldIndex;
  for (const CEntry& entry : translation.entries) {
    auto [at, added] = oldIndex.emplace(entry.pair.key, old.size());
    if (added) {
      old.push_back(entry);
      continue;
    }
    CEntry& first = old[at->second];
    diagnostics.At(translationPath, {entry.line, 1}, tklang::Severity::kWarning,
                   "this key is given twice (first at line " + std::to_string(first.line) +
                       "); the later translation is kept, as the library uses it");
    Append(first.comments, entry.comments);
    first.pair.value = entry.pair.value;
    if (entry.review) first.review = entry.review;
  }
  // Old pairs waiting for review, by their key: a rewording undone finds its
  // translation there.
  std::map<std::string, size_t> reviewIndex;
  for (size_t i = 0; i < old.size(); ++i) {
    if (old[i].review && oldIndex.count(old[i].review->key) == 0) reviewIndex.emplace(old[i].review->key, i);
  }
  std::map<std::string, size_t> retiredIndex;
  for (size_t i = 0; i < translation.retired.size(); ++i) {
    const std::string& key = translation.retired[i].pair.key;
    if (oldIndex.count(key) == 0) retiredIndex[key] = i;  // the later one counts
  }

  CLanguageFile merged;
  merged.header = translation.header;
  merged.trailer = translation.trailer;
  std::vector<bool> oldUsed(old.size(), false);
  std::vector<bool> reviewRestored(old.size(), false);
  std::vector<bool> retiredUsed(translation.retired.size(), false);
  std::map<std::string, size_t> mergedIndex;
  std::vector<size_t> added;  // entries of `merged` new in the template
  for (const CEntry& entry : templateFile.entries) {
    auto [at, fresh] = mergedIndex.emplace(entry.pair.key, merged.entries.size());
    if (!fresh) {
      Append(merged.entries[at->second].notes, entry.notes);
      Append(merged.entries[at->second].references, entry.references);
      continue;
    }
    CEntry result;
    result.pair.key = entry.pair.key;
    result.notes = entry.notes;
    result.references = entry.references;
    if (auto found = oldIndex.find(entry.pair.key); found != oldIndex.end()) {
      const CEntry& before = old[found->second];
      oldUsed[found->second] = true;
      result.pair.value = before.pair.value;
      result.comments = before.comments;
      result.review = before.review;
      ++counts.kept;
    } else if (auto back = retiredIndex.find(entry.pair.key); back != retiredIndex.end()) {
      const CEntry& before = translation.retired[back->second];
      retiredUsed[back->second] = true;
      result.pair.value = before.pair.value;
      result.comments = before.comments;
      tklang::SortComments(result);
      result.notes = entry.notes;            // the template's, not the old ones
      result.references = entry.references;
      ++counts.kept;
      ++counts.broughtBack;
    } else if (auto reviewed = reviewIndex.find(entry.pair.key); reviewed != reviewIndex.end()) {
      const CEntry& before = old[reviewed->second];
      result.pair.value = before.review->value;
      if (before.pair.value.empty()) {
        // The reworded entry had nothing else: its comments come along. An
        // older review line among them is the review now, as a reader of
        // the written file would take it.
        result.comments = before.comments;
        tklang::SortComments(result);
        reviewRestored[reviewed->second] = true;
      }
      ++counts.kept;
      ++counts.broughtBack;
    } else {
      added.push_back(merged.entries.size());
    }
    // A review is done once the text has a translation.
    if (!result.pair.value.empty()) tklang::DropReview(result);
    merged.entries.push_back(std::move(result));
  }

  // The old pair an untranslated entry waits to be reviewed against, when
  // its text is no entry of the translation, the template or the retired.
  const auto pendingReview = [&](size_t i) -> const CTextPair* {
    const std::optional<CTextPair>& review = old[i].review;
    if (!old[i].pair.value.empty() || !review) return nullptr;
    const std::string& key = review->key;
    if (oldIndex.count(key) != 0 || mergedIndex.count(key) != 0 || retiredIndex.count(key) != 0) return nullptr;
    return &*review;
  };

  // What a reworded text may come from: old translations the template no
  // longer has, and retired ones.
  std::vector<CCandidate> candidates;
  for (size_t i = 0; i < old.size(); ++i) {
    if (oldUsed[i] || reviewRestored[i]) continue;
    const CTextPair* pair = !old[i].pair.value.empty() ? &old[i].pair : pendingReview(i);
    if (pair != nullptr) candidates.push_back({*pair, Letters(pair->key), i, false});
  }
  for (size_t i = 0; i < translation.retired.size(); ++i) {
    const CTextPair& pair = translation.retired[i].pair;
    if (!retiredUsed[i] && !pair.value.empty())
      candidates.push_back({pair, Letters(pair.key), std::string::npos, false});
  }
  for (size_t index : added) {
    CEntry& entry = merged.entries[index];
    if (CCandidate* closest = Closest(entry.pair.key, candidates)) {
      entry.review = closest->pair;
      if (closest->source != std::string::npos && !closest->suggested) entry.comments = old[closest->source].comments;
      closest->suggested = true;
      ++counts.toReview;
    } else {
      ++counts.added;
    }
  }

  // Retired entries: those retired before that stay retired, then the old
  // texts that leave now and were not given to a new text for review.
  std::vector<bool> suggestedOld(old.size(), false);
  for (const CCandidate& candidate : candidates) {
    if (candidate.suggested && candidate.source != std::string::npos) suggestedOld[candidate.source] = true;
  }
  // The texts of leaving entries are theirs alone (no entry or retired one
  // has them); those of pairs waiting for review may come twice.
  std::vector<CEntry> leaving;
  std::set<std::string> leavingKeys;
  for (size_t i = 0; i < old.size(); ++i) {
    if (oldUsed[i] || suggestedOld[i] || reviewRestored[i]) continue;
    CEntry entry;
    entry.comments = old[i].comments;
    if (const CTextPair* review = pendingReview(i)) {
      entry.pair = *review;
    } else if (!old[i].pair.value.empty() || !old[i].comments.empty()) {
      entry.pair = old[i].pair;  // a translation, or at least the translator's words about the text
    } else {
      continue;
    }
    if (leavingKeys.insert(entry.pair.key).second) leaving.push_back(std::move(entry));
  }
  for (size_t i = 0; i < translation.retired.size(); ++i) {
    const CEntry& entry = translation.retired[i];
    auto latest = retiredIndex.find(entry.pair.key);  // none when the text is an entry too
    if (!retiredUsed[i] && latest != retiredIndex.end() && latest->second == i) merged.retired.push_back(entry);
  }
  counts.retired = leaving.size();
  for (CEntry& entry : leaving) merged.retired.push_back(std::move(entry));
  for (const CEntry& entry : merged.entries) counts.untranslated += entry.pair.value.empty() ? 1 : 0;
  return merged;
}

std::string Summary(const CMergeCounts& counts) {
  std::string text = std::to_string(counts.kept) + " kept";
  if (counts.broughtBack > 0) text += " (" + std::to_string(counts.broughtBack) + " brought back)";
  text += ", " + std::to_string(counts.added) + " new, " + std::to_string(counts.toReview) + " to review, " +
          std::to_string(counts.retired) + " retired; " + std::to_string(counts.untranslated) +
          (counts.untranslated == 1 ? " text has" : " texts have") + " no translation";
  return text;
}

}  // namespace tkmerge
