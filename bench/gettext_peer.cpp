/*
 * Points GNU gettext at the generated catalogues and checks that it answers from them. LANGUAGE
 * and the locale are set first, then the domain is bound, and only then is a text looked up;
 * binding checks one pair, the full check is a separate call.
 */
#include "gettext_peer.h"

#include <libintl.h>
#include <stdlib.h>

#include <algorithm>
#include <clocale>

namespace tkbench {

namespace {

std::string CheckPairs(const Pair* pairs, size_t count, const std::string& domain) {
  for (size_t i = 0; i < count; ++i) {
    const char* text = dcgettext(domain.c_str(), pairs[i].key.c_str(), LC_MESSAGES);
    // dcgettext returns the very pointer it was given when it finds no translation, so comparing
    // addresses tells a miss from a translation that equals its key. A count of zero passes.
    if (text == pairs[i].key.c_str() || pairs[i].value != text) return "dcgettext did not translate: " + pairs[i].key;
  }
  return std::string();
}

}  // namespace

std::string SelectCatalogueLanguage() {
  // The C locale ignores LANGUAGE; C.UTF-8 does not.
  setenv("LANGUAGE", BenchFiles::kCatalogueLanguage, 1);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) return "the C.UTF-8 locale is missing";
  return std::string();
}

void BindDomain(const std::filesystem::path& root, const std::string& domain) {
  bindtextdomain(domain.c_str(), root.c_str());
  bind_textdomain_codeset(domain.c_str(), "UTF-8");
}

std::string BindRealisticCatalogue(const BenchFiles& files, const std::string& domain) {
  if (files.catalogueRoot().empty()) return files.gettextProblem();
  std::string problem = SelectCatalogueLanguage();
  if (!problem.empty()) return problem;
  BindDomain(files.catalogueRoot(), domain);
  return CheckPairs(files.realisticPairs().data(), std::min<size_t>(1, files.realisticPairs().size()), domain);
}

std::string CheckRealisticCatalogue(const BenchFiles& files, const std::string& domain) {
  return CheckPairs(files.realisticPairs().data(), files.realisticPairs().size(), domain);
}

}  // namespace tkbench
