// Gathers the texts of all sources into a template: one entry per distinct
// text, in order of first appearance, with every place it comes from and
// every note for translators found before it.
#pragma once

#include <unordered_map>
#include <cstdint>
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
  struct CPlace {
    size_t entry;
    uint32_t path;  // in paths_
    uint32_t line;
    bool operator==(const CPlace& other) const {
      return entry == other.entry && path == other.path && line == other.line;
    }
  };
  struct CPlaceHash {
    size_t operator()(const CPlace& p) const {
      return std::hash<uint64_t>()((static_cast<uint64_t>(p.entry) << 32) ^ (static_cast<uint64_t>(p.path) << 24) ^
                                   p.line);
    }
  };
  uint32_t PathIndex(const std::string& path);

  std::unordered_map<std::string, uint32_t> paths_;
  // The places of the entries with many, each once.
  std::unordered_set<CPlace, CPlaceHash> places_;
};

}  // namespace tkextract
