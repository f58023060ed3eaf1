/*
 * Builds a PNG file in memory. EncodePng checks the image, runs each row through FilterRow into
 * one buffer, compresses that buffer as a whole with Deflate and wraps the result in chunks.
 * `file` is left untouched until compression has succeeded.
 */
#include "png_writer.h"

#include <zlib.h>

#include <array>

namespace tkfit {
namespace {

// Built once, on the first call. Each entry is its index taken through eight shift steps: 128
// reaches 1 after seven, and the eighth makes it 0xEDB88320.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  return table;
}

void PutBig32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the check covers the four type bytes too.
void PutChunk(std::string& out, const char type[5], const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::string typed(type, 4);
  typed += data;
  out += typed;
  PutBig32(out, PngCrc(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

// The row's bytes under one of the filters None (0), Sub (1) and Up (2),
// whichever gives the smallest sum of magnitudes, a filter byte in front.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t length, std::string& out) {
  std::string best;
  long bestCost = -1;
  for (int filter = 0; filter <= 2; ++filter) {
    // The first row has no row above to subtract.
    if (filter == 2 && above == nullptr) continue;
    std::string candidate(1, static_cast<char>(filter));
    long cost = 0;
    for (size_t i = 0; i < length; ++i) {
      uint8_t value = row[i];
      // The byte three back is the same colour of the pixel to the left; the first pixel has none
      // and stays as it is. Differences wrap modulo 256, so 10 after 250 is stored as 16.
      if (filter == 1 && i >= 3) value = static_cast<uint8_t>(row[i] - row[i - 3]);
      if (filter == 2) value = static_cast<uint8_t>(row[i] - above[i]);
      candidate.push_back(static_cast<char>(value));
      // Reads the byte as a signed difference: 255 stands for -1 and costs 1.
      cost += value < 128 ? value : 256 - value;
    }
    // On a tie the earlier filter stays, so a black row keeps None.
    if (bestCost < 0 || cost < bestCost) {
      bestCost = cost;
      best.swap(candidate);
    }
  }
  out += best;
}

bool Deflate(const std::string& raw, std::string& compressed, std::string& error) {
  // `size` goes in as the room available, the worst case for this input, and comes back as the
  // length used, to which the string is then cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  compressed.assign(size, '\0');
  int result = compress2(reinterpret_cast<Bytef*>(&compressed[0]), &size,
                         reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  if (result != Z_OK) {
    error = "zlib cannot compress the image (error " + std::to_string(result) + ")";
    return false;
  }
  compressed.resize(size);
  return true;
}

}  // namespace

// The inversions at both ends cancel between calls, so passing an earlier result as `crc`
// continues the check over further bytes.
uint32_t PngCrc(const uint8_t* data, size_t size, uint32_t crc) {
  const auto& table = CrcTable();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool EncodePng(const CRgbImage& image, std::string& file, std::string& error) {
  const size_t stride = static_cast<size_t>(image.width) * 3;
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != stride * static_cast<size_t>(image.height)) {
    error = "the image is empty";
    return false;
  }
  std::string header;
  PutBig32(header, static_cast<uint32_t>(image.width));
  PutBig32(header, static_cast<uint32_t>(image.height));
  // The explicit length keeps the zero bytes, which would otherwise end the string.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace

  std::string raw;
  raw.reserve((stride + 1) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + stride * static_cast<size_t>(y);
    // Filters work on the original bytes, so the row above is taken from the image and not from
    // `raw`.
    FilterRow(row, y > 0 ? row - stride : nullptr, stride, raw);
  }
  std::string compressed;
  if (!Deflate(raw, compressed, error)) return false;

  file.assign("\x89PNG\r\n\x1a\n", 8);
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", compressed);
  PutChunk(file, "IEND", std::string());
  return true;
}

}  // namespace tkfit
