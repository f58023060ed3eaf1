// A picture of a window as the window manager draws it, taken while the
// window is shown for a moment on the screen and put back after.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "png_writer.h"

namespace tkfit {

// Pixels of the window's whole rectangle, top row first. A hidden window
// (or one inside a hidden top-level window) is shown without activation in
// front of the others at the screen's corner, painted, read through its own
// device context and hidden again where it was; a window larger than the
// screen is read in parts. Left-to-right pixels whatever the window's layout.
bool CaptureWindow(HWND window, CRgbImage& image, std::string& error);

// As CaptureWindow, `states` pictures while the window is shown once:
// before picture i, `prepare(i)` changes what the window shows (its
// children shown or hidden, a tab selected), and the window is painted
// again.
bool CaptureWindowStates(HWND window, size_t states, const std::function<void(size_t)>& prepare,
                         std::vector<CRgbImage>& images, std::string& error);

// Windows that are shown already (a window and its open pop-up menu), each
// read through its own device context, the later ones over the earlier,
// in one picture of the rectangle that holds them all; what none of them
// covers is white.
bool CaptureShownWindows(const std::vector<HWND>& windows, CRgbImage& image, std::string& error);

}  // namespace tkfit
