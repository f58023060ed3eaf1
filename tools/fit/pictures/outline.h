// Rectangles drawn over a picture to point at the texts that do not fit.
#pragma once

#include <windows.h>

#include <cstdint>

#include "png_writer.h"

namespace tkfit {

struct CColour {
  uint8_t red, green, blue;
};
constexpr CColour kWarningOutline = {0xFF, 0x00, 0x00};
constexpr CColour kNoteOutline = {0xFF, 0x8C, 0x00};
constexpr int kOutlineWidth = 2;

// A band of kOutlineWidth pixels along the inside of `area` (image
// coordinates, right and bottom excluded), cut to the image.
void DrawOutline(CRgbImage& image, const RECT& area, CColour colour);

}  // namespace tkfit
