// tolka2-extract: writes a template, a language file of every text of a
// program's resource scripts and sources with empty translations.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "c_reader.h"
#include "code_page.h"
#include "diagnostics.h"
#include "template_builder.h"

namespace tkextract {

enum class SourceKind { kResourceScript, kCSource, kUnknown };

// By the file name's extension.
SourceKind KindOf(const std::string& path);

// Adds the texts of one source to the template; its findings go to
// `diagnostics` in the order of their places.
void ExtractSource(const std::string& path, SourceKind kind, std::string bytes, const CSourceSettings& settings,
                   const tktext::CCodePage& host, CTemplateBuilder& builder, tklang::CDiagnostics& diagnostics);

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char kExtractHelp[];

}  // namespace tkextract
