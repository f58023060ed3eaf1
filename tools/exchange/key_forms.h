// The one distinction the shared model does not keep: a key's en dash
// written "\–" (the UTF-8 bytes, for hosts that pass UTF-8) and one written
// "–" (the 1252 byte 0x96 the loader stores). Here a "\–" dash is held in
// the key as the two bytes FF FE, which no UTF-8 text and no language file
// the tools accept contains, from the moment a file is read until it is
// written again.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics.h"
#include "language_file.h"

namespace tkexchange {

extern const char kUtf8Dash[];  // "\xFF\xFE": a key's "\–"

// Marks the "\–" dashes of every key (entries, reviews, retired entries) of
// `file`, read from `bytes`. False, with an error, for a file that holds
// the bytes FF FE itself.
bool MarkUtf8Dashes(const std::string& path, std::string_view bytes, tklang::CLanguageFile& file,
                    tklang::CDiagnostics& diagnostics);

// The language file's bytes, each marked dash written "\–".
std::string WriteMarkedLanguageFile(const tklang::CLanguageFile& file);

// The UTF-8 text of a key as a translator reads it: marked dashes as "–".
std::string PlainKey(std::string_view key);

}  // namespace tkexchange
