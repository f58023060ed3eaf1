// Runs the language-file checker over arbitrary bytes. Besides what the
// sanitizers see, checks that the dictionary it reports is the one the
// library loads from the same file, writes every report form, and runs the
// whole program over the file.
#include <tolka2.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "checker.h"
#include "dictionary/dictionary.h"
#include "dictionary/file_reader.h"
#include "dictionary/hit_form.h"
#include "file_check.h"
#include "registry/dictionary_table.h"
#include "report_output.h"

#include "fuzz_support.h"

namespace {

using tkfuzz::CScratchFile;
using tkfuzz::Require;

// Stored bytes without the terminating zero, as the checker reports them.
std::string Stored(const tk::CByteString& text) {
  return text.count() > 0 ? std::string(text.bytes(), static_cast<size_t>(text.count()) - 1) : std::string();
}

std::map<std::string, std::string> LibraryDictionary(const tkWideChar* path) {
  std::map<std::string, std::string> contents;
  int index = -1;
  Require(tkLoadLang(path, &index) == 1, "the library does not load the file");
  {
    tk::CDictionaryPin pin = tk::Registry().GetDictionary(index);
    tk::CLockGuard guard(*pin.get());
    for (const tk::CMapEntry* e = pin->FirstEntry(); e != nullptr; e = pin->NextEntry(e))
      contents[Stored(e->key)] = Stored(tk::StoredValueUtf8(*e));  // a value kept as UTF-16 as its bytes
  }
  Require(tkReset(index) == 1, "release refused");
  return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CScratchFile file("tolka2-fuzz-check");
  if (size > tk::kMaxLanguageFileBytes) return -1;
  file.Write(data, size);

  tkcheck::CCheckSettings settings;
  tkcheck::CFileReport report = tkcheck::CheckLanguageFile(file.path(), settings);
  Require(report.read, "the checker cannot read the file");
  std::map<std::string, std::string> reported;
  for (const tkcheck::CStoredPair& pair : report.dictionary) {
    Require(reported.emplace(pair.key, pair.value).second, "a key reported twice");
  }
  // The library refuses an empty file; the checker reports it with nothing in it.
  if (size == 0) {
    Require(reported.empty(), "an empty file with entries");
  } else {
    Require(reported == LibraryDictionary(file.widePath()), "reported dictionary differs from the library's");
  }

  std::ostringstream out;
  for (const tkcheck::CDiagnostic& diagnostic : report.diagnostics) tkcheck::WriteDiagnostic(out, diagnostic);
  tkcheck::WriteSummary(out, report);
  tkcheck::WriteDump(out, report);
  tkcheck::WriteJson(out, {report}, true, 0);

  // The whole program, as text, as JSON with the dictionary, or against
  // itself as the reference: one of the three for each input, picked by
  // its size, so that every input pays for one run of the program.
  const std::vector<std::string> commands[] = {
      {file.path()},
      {"--format", "json", "--dump", file.path()},
      {"--strict", "--against", file.path(), file.path()},
  };
  std::ostringstream text;
  std::ostringstream errors;
  int status = tkcheck::RunChecker(commands[size % 3], text, errors);
  Require(status == tkcheck::kExitClean || status == tkcheck::kExitFindings, "a readable file is unreadable");
  return 0;
}
