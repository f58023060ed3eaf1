// Extracts the texts of arbitrary bytes read as a resource script (through
// its preprocessor, includes left out) and as a C source. Checks, besides
// what the sanitizers see, that every text is non-empty UTF-8 (without a
// zero byte, but for a resource script's string table), that the template
// holds each distinct text once, and that the template reads back through
// the library's parser as written.
#include <cstdint>
#include <set>
#include <string>

#include "extract.h"
#include "tools_fuzz_support.h"
#include "utf8.h"

namespace {

using tkfuzz::Require;

void ExtractAs(const char* path, const uint8_t* data, size_t size, bool zerosAllowed) {
  tkextract::CExtractSettings settings;
  settings.source.keywords = {{"Tr", 1}, {"tkTranslateStrW", 4}, {"N_", 2}, {"TrW", 1, true}};
  settings.preprocess.includes = false;  // the bytes alone, never a file of the machine
  settings.notes.wanted = true;
  tktext::CCodePage host(tktext::kWesternCodePage);
  tkextract::CTemplateBuilder builder;
  tkfuzz::CQuietDiagnostics quiet;
  tkextract::ExtractSource(path, tkextract::KindOf(path), std::string(reinterpret_cast<const char*>(data), size),
                           settings, host, builder, quiet.get());
  const tklang::CLanguageFile& file = builder.file();
  std::set<std::string> keys;
  for (const tklang::CEntry& entry : file.entries) {
    const std::string& key = entry.pair.key;
    Require(!key.empty(), "an empty text");
    Require(zerosAllowed || key.find('\0') == std::string::npos, "a text with a zero byte");
    Require(tkcheck::FirstIllFormed(key) == std::string::npos, "a text that is not UTF-8");
    Require(keys.insert(key).second, "a text twice in the template");
    Require(!entry.references.empty(), "a text from nowhere");
  }
  tkfuzz::RequireWrittenFileReadsBack(file, tklang::WriteLanguageFile(file));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExtractAs("fuzz.rc", data, size, true);
  ExtractAs("fuzz.c", data, size, false);
  return 0;
}
