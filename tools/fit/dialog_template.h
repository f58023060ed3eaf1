// A dialog resource's template (DLGTEMPLATE or DLGTEMPLATEEX): its controls'
// ids and classes, and a copy of it with some classes replaced and the
// dialog not visible, to create it as the program would but hidden.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tkfit {

struct CTemplateControl {
  uint32_t id = 0;
  uint32_t style = 0;
  std::wstring className;   // "Button" for the ordinal 0x80 and so on
  std::wstring text;        // empty for an ordinal (a picture's resource)
  size_t itemAt = 0;        // where its record begins and ends, in the template's bytes
  size_t classAt = 0;       // its class field
  size_t classEnd = 0;
  size_t itemEnd = 0;
};

struct CDialogTemplate {
  bool extended = false;
  uint32_t style = 0;
  std::wstring fontName;  // empty without DS_SETFONT
  int fontPoints = 0;
  std::vector<CTemplateControl> controls;
  size_t headerEnd = 0;
};

// False for bytes that are no dialog template.
bool ReadDialogTemplate(const uint8_t* bytes, size_t size, CDialogTemplate& out);

// The template with the classes of the controls at `replaced` set to
// `placeholder` and WS_VISIBLE taken off the dialog, DWORD-aligned.
std::vector<uint8_t> RewriteDialogTemplate(const uint8_t* bytes, size_t size, const CDialogTemplate& parsed,
                                           const std::vector<size_t>& replaced, const std::wstring& placeholder);

}  // namespace tkfit
