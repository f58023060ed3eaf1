/*
 * Merges found texts into a language file with one entry per text, adding notes and places to the
 * entry that is already there. EntryOf finds or makes the entry, and Add then drops repeated notes
 * and places. Repeated places are found by a plain search while an entry has few, and through the
 * set places_ from the eighth on.
 */
#include "template_builder.h"

#include <algorithm>
#include <functional>

namespace tkextract {

namespace {
constexpr size_t kFewPlaces = 8;  // searched one by one
}  // namespace

void CTemplateBuilder::Start() {
  if (file_.header.empty()) {
    file_.header.push_back(" Texts to translate, from tolka2-extract: write each translation into the empty "
                           "quotation marks.");
  }
}

void CTemplateBuilder::Add(const std::string& path, const CFoundTexts& texts) {
  Start();
  for (const CFoundText& found : texts) Add(path, found);
}

size_t CTemplateBuilder::EntryOf(const std::string& text) {
  size_t hash = std::hash<std::string>()(text);
  auto [from, to] = index_.equal_range(hash);
  for (auto it = from; it != to; ++it) {
    // Different texts can share a hash, so the key itself decides.
    if (file_.entries[it->second].pair.key == text) return it->second;
  }
  size_t index = file_.entries.size();
  index_.emplace(hash, index);
  tklang::CEntry entry;
  entry.pair.key = text;
  file_.entries.push_back(std::move(entry));
  return index;
}

void CTemplateBuilder::Add(const std::string& sourcePath, const CFoundText& found) {
  Start();
  size_t index = EntryOf(found.text);
  tklang::CEntry& entry = file_.entries[index];
  for (const std::string& note : found.notes) {
    if (std::find(entry.notes.begin(), entry.notes.end(), note) == entry.notes.end()) entry.notes.push_back(note);
  }
  const std::string& path = found.path.empty() ? sourcePath : found.path;
  std::string place = path + ":" + std::to_string(found.line);
  std::vector<std::string>& references = entry.references;
  if (references.size() < kFewPlaces) {
    if (std::find(references.begin(), references.end(), place) != references.end()) return;
    references.push_back(place);
    // On reaching the eighth place all eight go into places_, which alone decides from then on.
    if (references.size() < kFewPlaces) return;
    for (const std::string& known : references) {
      // The last colon, since a path such as C:/app.rc has one of its own.
      size_t colon = known.rfind(':');
      places_.insert({index, PathIndex(known.substr(0, colon)),
                      static_cast<uint32_t>(std::stoul(known.substr(colon + 1)))});
    }
    return;
  }
  if (places_.insert({index, PathIndex(path), found.line}).second) references.push_back(std::move(place));
}

uint32_t CTemplateBuilder::PathIndex(const std::string& path) {
  // A new path gets the count before it as its number; a known one keeps its own.
  return paths_.emplace(path, static_cast<uint32_t>(paths_.size())).first->second;
}

}  // namespace tkextract
