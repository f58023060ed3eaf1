// Gathers the texts of all sources into a template: one entry per distinct
// text, in order of first appearance, with every place it comes from.
#pragma once

#include <map>
#include <string>
#include <unordered_set>

#include "found_text.h"
#include "language_file.h"

namespace tkextract {

class CTemplateBuilder {
 public:
  void Add(const std::string& path, const CFoundTexts& texts);
  const tklang::CLanguageFile& file() const { return file_; }

 private:
  tklang::CLanguageFile file_;
  std::map<std::string, size_t> index_;  // text to entry
  std::unordered_set<std::string> places_;  // entry index and place, each once
};

}  // namespace tkextract
