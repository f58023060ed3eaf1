/*
 * Reading a resource script fills two tables, dialogs by key and id values by name, which the
 * lookups then search. Reading and lookup spell a dialog's key alike, so the case of its ASCII
 * letters does not matter. The tables grow with each script read. A pointer from Find leads into
 * them, so it must not be kept across another Read.
 */
#include "script_places.h"

#include <memory>

#include "rc_file.h"
#include "tool_files.h"
#include "wide_text.h"

namespace tkfit {

namespace {

// Only ASCII letters change; the other bytes of a UTF-8 name stay as they are.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A dialog's key as its resource names it: "#102", or the name in capitals
// (as the resource compiler stores names), without quotation marks.
std::string DialogKey(const tkextract::CRcControlPlace& place) {
  if (place.dialogNumber >= 0) return "#" + std::to_string(place.dialogNumber);
  std::string name = place.dialog;
  // The length check keeps a lone quotation mark from being taken for a pair.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return Upper(name);
}

// Rejects numbers and expressions, such as 102, -1 or IDC_A+1, which would otherwise be stored as
// an id's name.
bool IsName(const std::string& text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9') || text[0] == '-') return false;
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

bool CScriptPlaces::Read(const std::string& path, const tkextract::CRcPreprocessSettings& preprocess,
                         tklang::CDiagnostics& diagnostics, std::string& problem) {
  std::string bytes;
  if (!tklang::ReadWholeFile(path, bytes, problem)) return false;
  bool fromUtf16 = tkextract::ConvertUtf16(bytes);
  if (!fromUtf16 && tkextract::LooksLikeUtf16WithoutMark(bytes)) {
    problem = "this file looks like UTF-16 without a byte-order mark: save it with a mark, or as UTF-8";
    return false;
  }
  tkextract::CRcFiles files;
  files.push_back(std::make_unique<tkextract::CRcFile>(path, std::move(bytes), fromUtf16));
  tkextract::CRcReadSettings settings;
  settings.preprocess = preprocess;
  settings.control = [&](const tkextract::CRcControlPlace& place) {
    CDialogPlaces& dialog = dialogs_[DialogKey(place)];
    dialog.name = place.dialog;
    CControlPlace found;
    found.place = place.path + ":" + std::to_string(place.line);
    if (IsName(place.idName)) {
      found.idName = place.idName;
      // The first value read for a name stays: emplace leaves an existing entry alone.
      ids_.emplace(place.idName, place.id);
    }
    // An id of 16 bits in a DIALOG, of 32 in a DIALOGEX: -1 stands as 65535 or 4294967295.
    dialog.controls[place.id & 0xFFFFFFFF].push_back(found);
    // So -2 is filed under 4294967294 and 65534, but 102 under 102 alone. No key is negative: Find
    // needs the unsigned form.
    if ((place.id & 0xFFFF0000) == 0xFFFF0000) dialog.controls[place.id & 0xFFFF].push_back(found);
  };
  tkextract::ReadResourceScript(files, settings, diagnostics, [](const tkextract::CFoundText&) {});
  return true;
}

const CControlPlace* CScriptPlaces::Find(const std::wstring& dialog, int64_t id, size_t nth) const {
  auto d = dialogs_.find(Upper(Utf8(dialog)));
  if (d == dialogs_.end()) return nullptr;
  auto c = d->second.controls.find(id);
  // Controls count in the order read, across scripts too where they share a dialog's key.
  if (c == d->second.controls.end() || nth >= c->second.size()) return nullptr;
  return &c->second[nth];
}

std::string CScriptPlaces::DialogName(const std::wstring& dialog) const {
  auto d = dialogs_.find(Upper(Utf8(dialog)));
  return d == dialogs_.end() ? std::string() : d->second.name;
}

bool CScriptPlaces::IdOf(const std::string& name, int64_t& id) const {
  auto found = ids_.find(name);
  if (found == ids_.end()) return false;
  id = found->second;
  return true;
}

}  // namespace tkfit
