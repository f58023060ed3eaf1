// One control's text measured as the control draws it: in its own font,
// with its own alignment, word breaking and prefix handling, inside the
// part of the control that the text gets (past a check box's glyph, within
// a push button's frame, beside a group box's line).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "fit_results.h"

namespace tkfit {

// What kind of text a control of this class and style draws: "static",
// "push button", "check box", "radio button", "group box", "link",
// "read-only edit"; empty for a control whose text this tool does not
// measure (pictures, owner-drawn controls, editable edits...).
std::string KindOfControl(const std::wstring& className, DWORD style);

// Fills the measured fields of `finding` (needed and available width and
// lines, fits) for the control's current text; `kind` from KindOfControl.
void MeasureControl(HWND control, const std::string& kind, CFitFinding& finding);

// A tab control's items, one finding each (kind "tab item"), measured
// against the item's rectangle as far as the control shows it.
void MeasureTabItems(HWND tabs, std::vector<CFitFinding>& findings);

// The text of the tab control's item `index` (up to 1023 units); false,
// leaving `text` empty, when the control gives none.
bool TabItemText(HWND tabs, int index, std::wstring& text);

}  // namespace tkfit
