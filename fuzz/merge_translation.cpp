// Merges arbitrary language files: the bytes before the first line "--" are
// the translation, the rest the template (the whole input when there is no
// such line). Files the reader reports errors in are not merged by the
// tool, and are passed over. Checks, besides what the sanitizers see:
// - the result reads back through the library's parser as written;
// - it holds the template's texts, each once, in the template's order, each
//   key with its meaning for the library;
// - merging it again with the same template changes nothing;
// - no work is lost: every translation of the translation (each copy of a
//   key given twice), every pair waiting for review above an untranslated
//   text and every retired translation is still in the result (an entry, a
//   review or retired);
// - every comment line of the translator's is still in the result.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "merge.h"
#include "tools_fuzz_support.h"

namespace {

using tkfuzz::Require;
using Pair = std::pair<std::string, std::string>;

Pair WorkOf(const tklang::CTextPair& pair) { return {tklang::LibraryKey(pair), pair.value}; }

tklang::CLanguageFile Read(const std::string& text, bool& clean) {
  tkfuzz::CQuietDiagnostics quiet;
  tklang::CLanguageFile file = tklang::ReadLanguageFile("fuzz", text, quiet.get());
  clean = quiet.get().errors() == 0;
  return file;
}

std::string Merge(const tklang::CLanguageFile& translation, const tklang::CLanguageFile& templateFile) {
  tkfuzz::CQuietDiagnostics quiet;
  tkmerge::CMergeCounts counts;
  return tklang::WriteLanguageFile(tkmerge::MergeTranslation(translation, "fuzz", templateFile, counts, quiet.get()));
}

std::set<Pair> Work(const tklang::CLanguageFile& file) {
  std::set<Pair> work;
  for (const tklang::CEntry& entry : file.entries) {
    if (!entry.pair.value.empty()) {
      work.insert(WorkOf(entry.pair));
    } else if (entry.review && !entry.review->value.empty()) {
      work.insert(WorkOf(*entry.review));
    }
  }
  for (const tklang::CEntry& entry : file.retired) {
    if (!entry.pair.value.empty()) work.insert(WorkOf(entry.pair));
  }
  return work;
}

std::set<Pair> Kept(const tklang::CLanguageFile& file) {
  std::set<Pair> kept;
  tklang::CTextPair pair;
  for (const tklang::CEntry& entry : file.entries) {
    kept.insert(WorkOf(entry.pair));
    if (entry.review) kept.insert(WorkOf(*entry.review));
    for (const std::string& comment : entry.comments) {
      if (tklang::ReadReviewComment(comment, pair)) kept.insert(WorkOf(pair));
    }
  }
  for (const tklang::CEntry& entry : file.retired) kept.insert(WorkOf(entry.pair));
  return kept;
}

// The comment lines that are the translator's own: not the tools' notes,
// references or review lines, which the template and the translation's
// progress replace.
std::set<std::string> TranslatorComments(const tklang::CLanguageFile& file) {
  std::set<std::string> comments;
  const auto add = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      std::string note, path, place;
      tklang::CTextPair pair;
      if (line == tklang::kBlankLine || tklang::ReadNoteComment(line, note) ||
          tklang::ReadReferencePath(line, path, place) || tklang::ReadReviewComment(line, pair))
        continue;
      comments.insert(line);
    }
  };
  add(file.header);
  add(file.trailer);
  for (const tklang::CEntry& entry : file.entries) add(entry.comments);
  for (const tklang::CEntry& entry : file.retired) add(entry.comments);
  return comments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find("\n--\n");
  std::string translationText = split == std::string::npos ? input : input.substr(0, split + 1);
  std::string templateText = split == std::string::npos ? input : input.substr(split + 4);
  bool cleanTranslation = false, cleanTemplate = false;
  tklang::CLanguageFile translation = Read(translationText, cleanTranslation);
  tklang::CLanguageFile templateFile = Read(templateText, cleanTemplate);
  if (!cleanTranslation || !cleanTemplate) return 0;

  std::string merged = Merge(translation, templateFile);
  bool clean = false;
  tklang::CLanguageFile result = Read(merged, clean);
  tkfuzz::RequireWrittenFileReadsBack(result, merged);

  std::set<std::string> seen;
  size_t at = 0;
  for (const tklang::CEntry& entry : templateFile.entries) {
    std::string key = tklang::LibraryKey(entry.pair);
    if (!seen.insert(key).second) continue;
    Require(at < result.entries.size() && tklang::LibraryKey(result.entries[at].pair) == key,
            "the result does not hold the template's texts in order, each with its meaning");
    ++at;
  }
  Require(at == result.entries.size(), "the result holds texts the template has not");

  Require(Merge(result, templateFile) == merged, "merging again changes the result");

  std::set<Pair> kept = Kept(result);
  for (const Pair& pair : Work(translation)) Require(kept.count(pair) != 0, "a translation is lost");
  std::set<std::string> comments = TranslatorComments(result);
  for (const std::string& comment : TranslatorComments(translation))
    Require(comments.count(comment) != 0, "a comment of the translator's is lost");
  return 0;
}
