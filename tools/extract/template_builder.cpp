#include "template_builder.h"

#include <algorithm>

namespace tkextract {

void CTemplateBuilder::Add(const std::string& path, const CFoundTexts& texts) {
  if (file_.header.empty()) {
    file_.header.push_back(" Texts to translate, from tolka2-extract: write each translation into the empty "
                           "quotation marks.");
  }
  for (const CFoundText& found : texts) {
    auto [at, added] = index_.emplace(found.text, file_.entries.size());
    if (added) {
      tklang::CEntry entry;
      entry.pair.key = found.text;
      file_.entries.push_back(std::move(entry));
    }
    tklang::CEntry& entry = file_.entries[at->second];
    for (const std::string& note : found.notes) {
      if (std::find(entry.notes.begin(), entry.notes.end(), note) == entry.notes.end()) entry.notes.push_back(note);
    }
    std::vector<std::string>& references = entry.references;
    std::string place = path + ":" + std::to_string(found.line);
    if (std::find(references.begin(), references.end(), place) == references.end()) references.push_back(place);
  }
}

}  // namespace tkextract
