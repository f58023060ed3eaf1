// PNG files of 8-bit RGB images: the chunks and their checks written here,
// the image data compressed with zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tkfit {

// An image held top row first, three bytes (red, green, blue) a pixel.
struct CRgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3

  CRgbImage() = default;
  CRgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}
  uint8_t* At(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3; }
};

// The CRC-32 of a PNG chunk (ISO 3309, over the chunk's type and data).
uint32_t PngCrc(const uint8_t* data, size_t size, uint32_t crc = 0);

// The whole file; false with the reason in `error` when the image is empty
// or zlib fails.
bool EncodePng(const CRgbImage& image, std::string& file, std::string& error);

}  // namespace tkfit
