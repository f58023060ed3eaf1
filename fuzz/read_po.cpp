// Reads arbitrary bytes as a PO file. Checks, besides what the sanitizers
// see: the language file made of it reads back through the language-file
// reader with no error, and written out as PO and read again it gives the
// same language file.
#include <cstdint>
#include <string>

#include "key_forms.h"
#include "po_reader.h"
#include "po_writer.h"
#include "tools_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  tkfuzz::CQuietDiagnostics quiet;
  tkexchange::CPoRead read = tkexchange::ReadPo("fuzz", bytes, quiet.get());
  if (quiet.get().errors() > 0) return 0;
  std::string lang = tkexchange::WriteMarkedLanguageFile(read.file);
  tkfuzz::CQuietDiagnostics again;
  tklang::CLanguageFile model = tklang::ReadLanguageFile("fuzz", lang, again.get());
  tkfuzz::Require(again.get().errors() == 0, "the imported language file does not read back");
  if (!tkexchange::MarkUtf8Dashes("fuzz", lang, model, again.get())) return 0;
  tkexchange::CPoOptions options;
  std::string po = tkexchange::WritePo(model, options);
  tkfuzz::CQuietDiagnostics third;
  tkexchange::CPoRead back = tkexchange::ReadPo("fuzz", po, third.get());
  tkfuzz::Require(third.get().errors() == 0, "the exported PO does not read back");
  tkfuzz::Require(tkexchange::WriteMarkedLanguageFile(back.file) == tkexchange::WriteMarkedLanguageFile(model),
                  "language file -> PO -> language file changed it");
  return 0;
}
