/*
 * Paints a hollow rectangle as four filled strips. They are placed from the uncut area and clipped
 * only when filled, so a side that lies outside the image is missing instead of being pulled in to
 * its border.
 */
#include "outline.h"

#include <algorithm>

namespace tkfit {
namespace {

void FillArea(CRgbImage& image, int left, int top, int right, int bottom, CColour colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width);
  bottom = std::min(bottom, image.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      uint8_t* pixel = image.At(x, y);
      pixel[0] = colour.red;
      pixel[1] = colour.green;
      pixel[2] = colour.blue;
    }
  }
}

}  // namespace

void DrawOutline(CRgbImage& image, const RECT& area, CColour colour) {
  const int band = kOutlineWidth;
  const int left = static_cast<int>(area.left), top = static_cast<int>(area.top);
  const int right = static_cast<int>(area.right), bottom = static_cast<int>(area.bottom);
  if (right <= left || bottom <= top) return;
  // In an area thinner than the band the strip stops at the far edge: top 5 and bottom 6 fill row
  // 5 alone.
  FillArea(image, left, top, right, std::min(top + band, bottom), colour);
  FillArea(image, left, std::max(bottom - band, top), right, bottom, colour);
  FillArea(image, left, top, std::min(left + band, right), bottom, colour);
  FillArea(image, std::max(right - band, left), top, right, bottom, colour);
}

}  // namespace tkfit
