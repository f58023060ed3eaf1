// Merges arbitrary language files: the bytes before the first line "--" are
// the translation, the rest the template (the whole input when there is no
// such line). Checks, besides what the sanitizers see:
// - the result reads back through the library's parser as written;
// - it holds the template's texts, each once, in the template's order;
// - merging it again with the same template changes nothing;
// - no work is lost: every translated pair of the translation, and every
//   retired one, is still in the result (an entry, a review or retired).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "merge.h"
#include "tools_fuzz_support.h"

namespace {

using tkfuzz::Require;
using Pair = std::pair<std::string, std::string>;

tklang::CLanguageFile Read(const std::string& text) {
  tkfuzz::CQuietDiagnostics quiet;
  return tklang::ReadLanguageFile("fuzz", text, quiet.get());
}

std::string Merge(const tklang::CLanguageFile& translation, const tklang::CLanguageFile& templateFile) {
  tkfuzz::CQuietDiagnostics quiet;
  tkmerge::CMergeCounts counts;
  return tklang::WriteLanguageFile(tkmerge::MergeTranslation(translation, "fuzz", templateFile, counts, quiet.get()));
}

// The pairs whose work must survive: translated entries (the later of a key
// given twice) and retired entries whose key is not also an entry.
std::set<Pair> Work(const tklang::CLanguageFile& file) {
  std::map<std::string, std::string> entries, retired;
  for (const tklang::CEntry& entry : file.entries) entries[entry.pair.key] = entry.pair.value;
  for (const tklang::CEntry& entry : file.retired) {
    if (entries.count(entry.pair.key) == 0) retired[entry.pair.key] = entry.pair.value;
  }
  std::set<Pair> work;
  for (const auto& pair : entries) {
    if (!pair.second.empty()) work.insert(pair);
  }
  for (const auto& pair : retired) {
    if (!pair.second.empty()) work.insert(pair);
  }
  return work;
}

std::set<Pair> Kept(const tklang::CLanguageFile& file) {
  std::set<Pair> kept;
  for (const tklang::CEntry& entry : file.entries) {
    kept.emplace(entry.pair.key, entry.pair.value);
    if (entry.review) kept.emplace(entry.review->key, entry.review->value);
  }
  for (const tklang::CEntry& entry : file.retired) kept.emplace(entry.pair.key, entry.pair.value);
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find("\n--\n");
  std::string translationText = split == std::string::npos ? input : input.substr(0, split + 1);
  std::string templateText = split == std::string::npos ? input : input.substr(split + 4);
  tklang::CLanguageFile translation = Read(translationText), templateFile = Read(templateText);

  std::string merged = Merge(translation, templateFile);
  tklang::CLanguageFile result = Read(merged);
  tkfuzz::RequireWrittenFileReadsBack(result, merged);

  std::set<std::string> seen;
  size_t at = 0;
  for (const tklang::CEntry& entry : templateFile.entries) {
    if (!seen.insert(entry.pair.key).second) continue;
    Require(at < result.entries.size() && result.entries[at].pair.key == entry.pair.key,
            "the result does not hold the template's texts in order");
    ++at;
  }
  Require(at == result.entries.size(), "the result holds texts the template has not");

  Require(Merge(result, templateFile) == merged, "merging again changes the result");

  std::set<Pair> kept = Kept(result);
  for (const Pair& pair : Work(translation)) Require(kept.count(pair) != 0, "a translated pair is lost");
  return 0;
}
