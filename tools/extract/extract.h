// tolka2-extract: writes a template, a language file of every text of a
// program's resource scripts and sources with empty translations.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "c_reader.h"
#include "code_page.h"
#include "diagnostics.h"
#include "rc_preprocessor.h"
#include "source_kind.h"
#include "template_builder.h"
#include "translator_notes.h"

namespace tkextract {

using tklang::SourceKind;

// By the file name's extension.
SourceKind KindOf(const std::string& path);

struct CExtractSettings {
  CSourceSettings source;            // for C and C++ sources
  CRcPreprocessSettings preprocess;  // for resource scripts
  CTranslatorNotes notes;            // for both
};

// Adds the texts of one source to the template; its findings go to
// `diagnostics` in the order of their places.
void ExtractSource(const std::string& path, SourceKind kind, std::string bytes, const CExtractSettings& settings,
                   const tktext::CCodePage& host, CTemplateBuilder& builder, tklang::CDiagnostics& diagnostics);

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char kExtractHelp[];

}  // namespace tkextract
