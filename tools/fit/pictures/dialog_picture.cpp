#include <utility>
#include <vector>

#include "fit_pictures.h"
#include "outline.h"
#include "picture_files.h"
#include "window_capture.h"

namespace tkfit {
namespace {

// A control's rectangle in the dialog's client coordinates (mirrored where
// the dialog is), as a rectangle of the dialog's picture.
RECT PictureArea(HWND dialog, const RECT& windowRect, const RECT& clientArea) {
  RECT area = clientArea;
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&area), 2);
  if (area.left > area.right) std::swap(area.left, area.right);
  if (area.top > area.bottom) std::swap(area.top, area.bottom);
  OffsetRect(&area, -windowRect.left, -windowRect.top);
  return area;
}

}  // namespace

bool WriteDialogPicture(HWND dialog, CFitRun& run, const std::wstring& folder, std::string& error) {
  run.picture.clear();
  if (!IsWindow(dialog)) {
    error = "the dialog is not a window";
    return false;
  }
  if (!MakeFolder(folder, error)) return false;

  // Where the outlines go, read while the dialog is where it was made.
  RECT windowRect;
  GetWindowRect(dialog, &windowRect);
  std::vector<RECT> notes;
  std::vector<RECT> warnings;
  for (const CFitFinding& finding : run.findings) {
    if (!finding.measured || finding.fits) continue;
    auto& outlines = finding.severity == FitSeverity::kNote ? notes : warnings;
    outlines.push_back(PictureArea(dialog, windowRect, finding.controlRect));
  }

  CRgbImage image;
  if (!CaptureWindow(dialog, image, error)) return false;
  // A warning's outline is drawn over a note's.
  for (const RECT& area : notes) DrawOutline(image, area, kNoteOutline);
  for (const RECT& area : warnings) DrawOutline(image, area, kWarningOutline);

  std::string png;
  if (!EncodePng(image, png, error)) return false;
  std::wstring name = PictureFileName(run.resourceName, run.isMenu, run.language);
  if (!WriteWholeFile(JoinPath(folder, name), png, error)) return false;
  run.picture = name;
  return true;
}

}  // namespace tkfit
