// Where the resource scripts place each dialog control: "app.rc:57" and its
// id's name, read with tolka2-extract's resource-script reader.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "rc_preprocessor.h"
#include "rc_reader.h"

namespace tkfit {

struct CControlPlace {
  std::string place;   // "app.rc:57"
  std::string idName;  // "IDC_LAST_CHECK", empty for a plain number
};

class CScriptPlaces {
 public:
  // Reads a script; false with the reason in `problem` when it cannot be
  // read. What the reader finds wrong in it goes to `diagnostics`.
  bool Read(const std::string& path, const tkextract::CRcPreprocessSettings& preprocess,
            tklang::CDiagnostics& diagnostics, std::string& problem);

  // The `nth` control (from 0) with the id `id` of the dialog named
  // `dialog` ("#102" or "SETTINGS"); null when no script places it.
  const CControlPlace* Find(const std::wstring& dialog, int64_t id, size_t nth) const;
  // The script's name of a dialog ("IDD_SETTINGS"), empty when none.
  std::string DialogName(const std::wstring& dialog) const;
  // The value of a control id's name in any dialog; false when no script
  // names one so.
  bool IdOf(const std::string& name, int64_t& id) const;

 private:
  struct CDialogPlaces {
    std::string name;
    std::map<int64_t, std::vector<CControlPlace>> controls;
  };
  std::map<std::string, CDialogPlaces> dialogs_;  // by "#102" or the upper-case name
  std::map<std::string, int64_t> ids_;
};

}  // namespace tkfit
