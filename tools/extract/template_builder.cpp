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
    if (file_.entries[it->second].pair.key == text) return it->second;
  }
  size_t index = file_.entries.size();
  index_.emplace(hash, index);
  tklang::CEntry entry;
  entry.pair.key = text;
  file_.entries.push_back(std::move(entry));
  return index;
}

void CTemplateBuilder::Add(const std::string& path, const CFoundText& found) {
  Start();
  size_t index = EntryOf(found.text);
  tklang::CEntry& entry = file_.entries[index];
  for (const std::string& note : found.notes) {
    if (std::find(entry.notes.begin(), entry.notes.end(), note) == entry.notes.end()) entry.notes.push_back(note);
  }
  std::string place = (found.path.empty() ? path : found.path) + ":" + std::to_string(found.line);
  std::vector<std::string>& references = entry.references;
  const std::string prefix = std::to_string(index) + '\n';
  if (references.size() < kFewPlaces) {
    if (std::find(references.begin(), references.end(), place) != references.end()) return;
    references.push_back(place);
    if (references.size() == kFewPlaces) {
      for (const std::string& known : references) places_.insert(prefix + known);
    }
    return;
  }
  if (places_.insert(prefix + place).second) references.push_back(place);
}

}  // namespace tkextract
