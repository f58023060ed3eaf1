#include "merge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "reworded_search.h"

namespace tkmerge {

namespace {

using tklang::CEntry;
using tklang::CLanguageFile;
using tklang::CTextPair;
using tklang::LibraryKey;

using CWork = std::pair<std::string, std::string>;  // a key as the library holds it, and a translation

CWork WorkOf(const CTextPair& pair) { return {LibraryKey(pair), pair.value}; }

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Appends the lines of `from` that `to` does not hold yet.
void AppendMissing(std::vector<std::string>& to, const std::vector<std::string>& from) {
  for (const std::string& line : from) {
    if (std::find(to.begin(), to.end(), line) == to.end()) to.push_back(line);
  }
}

// The pairs of a translation that hold work: translations of entries
// (every copy of a key given twice), old pairs waiting for review above
// untranslated entries, and retired translations.
std::vector<CTextPair> WorkPairs(const CLanguageFile& translation) {
  std::vector<CTextPair> work;
  for (const CEntry& entry : translation.entries) {
    if (!entry.pair.value.empty()) {
      work.push_back(entry.pair);
    } else if (entry.review && !entry.review->value.empty()) {
      work.push_back(*entry.review);
    }
  }
  for (const CEntry& entry : translation.retired) {
    if (!entry.pair.value.empty()) work.push_back(entry.pair);
  }
  return work;
}

// The work pairs a merged file holds: its translations, reviews (review
// lines among the comments too) and retired pairs.
std::set<CWork> HeldWork(const CLanguageFile& file) {
  std::set<CWork> held;
  CTextPair pair;
  for (const CEntry& entry : file.entries) {
    held.insert(WorkOf(entry.pair));
    if (entry.review) held.insert(WorkOf(*entry.review));
    for (const std::string& comment : entry.comments) {
      if (tklang::ReadReviewComment(comment, pair)) held.insert(WorkOf(pair));
    }
  }
  for (const CEntry& entry : file.retired) held.insert(WorkOf(entry.pair));
  return held;
}

}  // namespace

CLanguageFile MergeTranslation(const CLanguageFile& translation, const std::string& translationPath,
                               const CLanguageFile& templateFile, CMergeCounts& counts,
                               tklang::CDiagnostics& diagnostics) {
  // The template's references, those to paths with whitespace included;
  // among the translator's comments, a reference to one of those paths is
  // an old one of the tool's.
  std::vector<CEntry> fresh = templateFile.entries;
  std::set<std::string> paths;
  for (CEntry& entry : fresh) {
    tklang::TakeReferences(entry, [](const std::string&) { return true; });
    for (const std::string& place : entry.references) paths.insert(place.substr(0, place.rfind(':')));
  }
  const auto knownPath = [&](const std::string& path) { return paths.count(path) != 0; };

  // The translation's entries by key; of a key given twice the later
  // translation counts, as in the library, and the comments of both stay.
  std::vector<CEntry> old;
  std::map<std::string, size_t> oldIndex;
  for (const CEntry& given : translation.entries) {
    CEntry entry = given;
    tklang::TakeReferences(entry, knownPath);
    auto [at, added] = oldIndex.emplace(LibraryKey(entry.pair), old.size());
    if (added) {
      old.push_back(std::move(entry));
      continue;
    }
    CEntry& first = old[at->second];
    bool earlierStays = !first.pair.value.empty() && first.pair.value != entry.pair.value;
    diagnostics.At(translationPath, {entry.line, 1}, tklang::Severity::kWarning,
                   "this key is given twice (first at line " + std::to_string(first.line) +
                       "); the later translation is kept, as the library uses it" +
                       (!earlierStays                ? std::string()
                        : entry.pair.value.empty() ? std::string(", and the earlier one stays above it as a review line")
                                                   : std::string(", and the earlier one stays as a retired line")));
    Append(first.comments, entry.comments);
    first.pair.value = entry.pair.value;
    if (entry.review) first.review = entry.review;
  }
  // Old pairs waiting for review, by their key: a rewording undone finds its
  // translation there.
  std::map<std::string, size_t> reviewIndex;
  for (size_t i = 0; i < old.size(); ++i) {
    if (!old[i].review) continue;
    std::string key = LibraryKey(*old[i].review);
    if (oldIndex.count(key) == 0) reviewIndex.emplace(key, i);
  }
  // Retired entries by key, in file order: the last one is the latest.
  std::map<std::string, std::vector<size_t>> retiredIndex;
  for (size_t i = 0; i < translation.retired.size(); ++i)
    retiredIndex[LibraryKey(translation.retired[i].pair)].push_back(i);
  // The retired translation of a key to bring back: the latest with a
  // translation, or, for a text that has no entry, the latest at all.
  const auto retiredFor = [&](const std::string& key, bool hasEntry) -> std::optional<size_t> {
    auto found = retiredIndex.find(key);
    if (found == retiredIndex.end()) return std::nullopt;
    for (auto i = found->second.rbegin(); i != found->second.rend(); ++i) {
      if (!translation.retired[*i].pair.value.empty()) return *i;
    }
    if (hasEntry) return std::nullopt;
    return found->second.back();
  };

  CLanguageFile merged;
  merged.byteOrderMark = translation.byteOrderMark;
  merged.crLfLineEnds = translation.crLfLineEnds;
  merged.header = translation.header;
  merged.trailer = translation.trailer;
  std::vector<bool> oldUsed(old.size(), false);
  std::vector<bool> reviewRestored(old.size(), false);
  std::vector<bool> retiredUsed(translation.retired.size(), false);
  std::map<std::string, size_t> mergedIndex;
  std::vector<size_t> added;  // entries of `merged` new in the template
  for (const CEntry& entry : fresh) {
    std::string key = LibraryKey(entry.pair);
    auto [at, isNew] = mergedIndex.emplace(key, merged.entries.size());
    if (!isNew) {
      Append(merged.entries[at->second].notes, entry.notes);
      Append(merged.entries[at->second].references, entry.references);
      continue;
    }
    CEntry result;
    result.pair = entry.pair;
    result.pair.value.clear();
    result.notes = entry.notes;
    result.references = entry.references;
    auto found = oldIndex.find(key);
    const CEntry* before = found == oldIndex.end() ? nullptr : &old[found->second];
    if (before != nullptr) oldUsed[found->second] = true;
    std::optional<size_t> back;
    if (before == nullptr || before->pair.value.empty()) back = retiredFor(key, before != nullptr);
    if (before != nullptr && !before->pair.value.empty()) {
      result.pair.value = before->pair.value;
      result.comments = before->comments;
      ++counts.kept;
    } else if (back) {
      // A retired text is back, or an untranslated one finds its old
      // translation among the retired.
      const CEntry& retired = translation.retired[*back];
      retiredUsed[*back] = true;
      result.pair.value = retired.pair.value;
      if (before != nullptr) result.comments = before->comments;
      Append(result.comments, retired.comments);
      tklang::SortComments(result);
      result.notes = entry.notes;  // the template's, not the old ones
      result.references = entry.references;
      ++counts.kept;
      ++counts.broughtBack;
    } else if (before != nullptr) {
      result.comments = before->comments;
      result.review = before->review;
      ++counts.kept;
    } else if (auto reviewed = reviewIndex.find(key); reviewed != reviewIndex.end()) {
      const CEntry& source = old[reviewed->second];
      result.pair.value = source.review->value;
      if (source.pair.value.empty()) {
        // The reworded entry had nothing else: its comments come along. An
        // older review line among them is the review now, as a reader of
        // the written file would take it.
        result.comments = source.comments;
        tklang::SortComments(result);
        result.notes = entry.notes;
        result.references = entry.references;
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
    std::string key = LibraryKey(*review);
    if (oldIndex.count(key) != 0 || mergedIndex.count(key) != 0 || retiredIndex.count(key) != 0) return nullptr;
    return &*review;
  };

  // What a reworded text may come from: old translations the template no
  // longer has, and retired ones.
  struct CSource {
    CTextPair pair;
    size_t old = std::string::npos;  // the old entry it came from, or npos for a retired one
    bool suggested = false;
  };
  std::vector<CSource> sources;
  for (size_t i = 0; i < old.size(); ++i) {
    if (oldUsed[i] || reviewRestored[i]) continue;
    const CTextPair* pair = !old[i].pair.value.empty() ? &old[i].pair : pendingReview(i);
    if (pair != nullptr) sources.push_back({*pair, i, false});
  }
  for (size_t i = 0; i < translation.retired.size(); ++i) {
    const CTextPair& pair = translation.retired[i].pair;
    if (!retiredUsed[i] && !pair.value.empty()) sources.push_back({pair, std::string::npos, false});
  }
  std::vector<std::string> sourceTexts;
  for (const CSource& source : sources) sourceTexts.push_back(source.pair.key);
  CRewordedSearch search(std::move(sourceTexts));
  for (size_t index : added) {
    CEntry& entry = merged.entries[index];
    size_t closest = sources.empty() ? kNoText : search.Closest(entry.pair.key);
    if (closest == kNoText) {
      ++counts.added;
      continue;
    }
    CSource& source = sources[closest];
    entry.review = source.pair;
    if (source.old != std::string::npos && !source.suggested) entry.comments = old[source.old].comments;
    source.suggested = true;
    ++counts.toReview;
  }

  // Retired entries: those retired before that stay retired, each once,
  // then the old texts that leave now and were not given to a new text for
  // review. A retired pair that is an entry's again gives it its comments.
  std::map<CWork, size_t> retiredAt;  // in merged.retired
  std::map<CWork, size_t> entryAt;
  for (size_t i = 0; i < merged.entries.size(); ++i) entryAt.emplace(WorkOf(merged.entries[i].pair), i);
  const auto retire = [&](CEntry entry) {
    CWork work = WorkOf(entry.pair);
    if (auto same = entryAt.find(work); same != entryAt.end() && !work.second.empty()) {
      // The lines of the tools' forms above a retired entry are no longer
      // true of it; above an entry they would be read as its own.
      std::vector<std::string> comments;
      for (const std::string& line : entry.comments) {
        std::string note, place;
        CTextPair review;
        if (!tklang::ReadNoteComment(line, note) && !tklang::ReadReferenceComment(line, place) &&
            !tklang::ReadReviewComment(line, review))
          comments.push_back(line);
      }
      AppendMissing(merged.entries[same->second].comments, comments);
      return false;
    }
    if (auto same = retiredAt.find(work); same != retiredAt.end()) {
      AppendMissing(merged.retired[same->second].comments, entry.comments);
      return false;
    }
    retiredAt.emplace(work, merged.retired.size());
    merged.retired.push_back(std::move(entry));
    return true;
  };
  for (size_t i = 0; i < translation.retired.size(); ++i) {
    if (!retiredUsed[i]) retire(translation.retired[i]);
  }
  std::vector<bool> suggestedOld(old.size(), false);
  for (const CSource& source : sources) {
    if (source.suggested && source.old != std::string::npos) suggestedOld[source.old] = true;
  }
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
    if (retire(std::move(entry))) ++counts.retired;
  }

  // Whatever work is still nowhere in the result (an earlier translation of
  // a key given twice, a second retired translation, a review overtaken)
  // stays: above its text's entry for review when that has no translation,
  // else retired.
  std::set<CWork> held = HeldWork(merged);
  for (const CTextPair& pair : WorkPairs(translation)) {
    CWork work = WorkOf(pair);
    if (!held.insert(work).second) continue;
    auto entry = mergedIndex.find(work.first);
    if (entry != mergedIndex.end() && merged.entries[entry->second].pair.value.empty()) {
      CEntry& target = merged.entries[entry->second];
      if (!target.review) {
        target.review = pair;
      } else {
        target.comments.push_back(tklang::ReviewComment(pair));
      }
      continue;
    }
    CEntry retired;
    retired.pair = pair;
    if (retire(std::move(retired))) ++counts.retired;
  }
  return merged;
}

bool HoldsTranslations(const CLanguageFile& file, std::string& what) {
  size_t translated = 0, reviews = 0;
  CTextPair pair;
  for (const CEntry& entry : file.entries) {
    translated += entry.pair.value.empty() ? 0 : 1;
    reviews += entry.review ? 1 : 0;
  }
  std::vector<std::string> parts;
  const auto count = [&](size_t n, const char* one, const char* many) {
    if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
  };
  count(translated, "translation", "translations");
  count(reviews, "review line", "review lines");
  count(file.retired.size(), "retired line", "retired lines");
  what.clear();
  for (size_t i = 0; i < parts.size(); ++i) what += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return !parts.empty();
}

std::string Summary(const CMergeCounts& counts, const tklang::CProgress& progress) {
  std::string text = tklang::DescribeProgress(progress) + " (this merge: " + std::to_string(counts.kept) + " kept";
  if (counts.broughtBack > 0) text += ", " + std::to_string(counts.broughtBack) + " of them brought back";
  text += ", " + std::to_string(counts.added) + " new, " + std::to_string(counts.toReview) + " new for review, " +
          std::to_string(counts.retired) + " retired)";
  return text;
}

}  // namespace tkmerge
