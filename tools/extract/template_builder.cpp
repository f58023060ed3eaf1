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
    std::string place = (found.path.empty() ? path : found.path) + ":" + std::to_string(found.line);
    if (places_.insert(std::to_string(at->second) + '\n' + place).second) entry.references.push_back(place);
  }
}

}  // namespace tkextract
