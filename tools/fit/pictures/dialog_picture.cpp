#include <algorithm>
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

// The client area's rectangle in the window's picture.
RECT ClientArea(HWND dialog, const RECT& windowRect) {
  RECT client;
  GetClientRect(dialog, &client);
  return PictureArea(dialog, windowRect, client);
}

// Where a window manager, not the window, draws the frame (Wine's windows
// that an X window manager decorates), the window's own pixels there stay
// black and the picture shows the client area alone. Returns the corner of
// what is kept, in the window's picture.
POINT CropUndrawnFrame(CRgbImage& image, const RECT& client) {
  RECT kept = {std::max<LONG>(client.left, 0), std::max<LONG>(client.top, 0),
               std::min<LONG>(client.right, image.width), std::min<LONG>(client.bottom, image.height)};
  if (kept.right <= kept.left || kept.bottom <= kept.top) return {0, 0};
  if (kept.left == 0 && kept.top == 0 && kept.right == image.width && kept.bottom == image.height) return {0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (x >= kept.left && x < kept.right && y >= kept.top && y < kept.bottom) continue;
      const uint8_t* pixel = image.At(x, y);
      if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) return {0, 0};
    }
  }
  CRgbImage cropped(kept.right - kept.left, kept.bottom - kept.top);
  for (int y = 0; y < cropped.height; ++y) {
    const uint8_t* row = image.At(kept.left, kept.top + y);
    std::copy(row, row + static_cast<size_t>(cropped.width) * 3, cropped.At(0, y));
  }
  image = std::move(cropped);
  return {kept.left, kept.top};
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

  const RECT client = ClientArea(dialog, windowRect);

  CRgbImage image;
  if (!CaptureWindow(dialog, image, error)) return false;
  const POINT corner = CropUndrawnFrame(image, client);
  for (auto* outlines : {&notes, &warnings})
    for (RECT& area : *outlines) OffsetRect(&area, -corner.x, -corner.y);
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
