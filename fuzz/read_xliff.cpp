// Reads arbitrary bytes as XLIFF. Checks, besides what the sanitizers see:
// a language file made of it, written as XLIFF 1.2 and 2.0 and read back,
// gives the same entries.
#include <cstdint>
#include <string>

#include "key_forms.h"
#include "tools_fuzz_support.h"
#include "xliff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  tkfuzz::CQuietDiagnostics quiet;
  tkexchange::CXliffRead read = tkexchange::ReadXliff("fuzz", bytes, quiet.get());
  if (!read.ok) return 0;
  std::string lang = tkexchange::WriteMarkedLanguageFile(read.file);
  tkfuzz::CQuietDiagnostics again;
  tklang::CLanguageFile model = tklang::ReadLanguageFile("fuzz", lang, again.get());
  if (again.get().errors() > 0 || !tkexchange::MarkUtf8Dashes("fuzz", lang, model, again.get())) return 0;
  for (tkexchange::Format version : {tkexchange::Format::kXliff12, tkexchange::Format::kXliff20}) {
    tkexchange::CXliffOptions options;
    options.version = version;
    tkfuzz::CQuietDiagnostics writing;
    std::string xliff = tkexchange::WriteXliff(model, options, "fuzz", writing.get());
    if (writing.get().warnings() > 0) continue;  // a text that is not UTF-8: U+FFFD stands for it
    tkfuzz::CQuietDiagnostics third;
    tkexchange::CXliffRead back = tkexchange::ReadXliff("fuzz", xliff, third.get());
    tkfuzz::Require(back.ok, "the XLIFF written does not read back");
    tkfuzz::Require(tkexchange::WriteMarkedLanguageFile(back.file) == tkexchange::WriteMarkedLanguageFile(model),
                    "language file -> XLIFF -> language file changed it");
  }
  return 0;
}
