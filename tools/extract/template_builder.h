// Gathers the texts of all sources into a template: one entry per distinct
// text, in order of first appearance, with every place it comes from.
#pragma once

#include <unordered_map>
#include <string>
#include <unordered_set>

#include "found_text.h"
#include "language_file.h"

namespace tkextract {

class CTemplateBuilder {
 public:
  void Add(const std::string& path, const CFoundTexts& texts);
  void Add(const std::string& path, const CFoundText& found);
  // The template's header, before any text.
  void Start();
  const tklang::CLanguageFile& file() const { return file_; }

 private:
  tklang::CLanguageFile file_;
  size_t EntryOf(const std::string& text);  // adds it when it is new

  std::unordered_multimap<size_t, size_t> index_;  // a text's hash to its entry
  // Entry index and place, for the entries with many places.
  std::unordered_set<std::string> places_;
};

}  // namespace tkextract
