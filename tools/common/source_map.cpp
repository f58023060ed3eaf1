/*
 * Maps byte offsets to lines and columns: the constructor records the line starts, a binary search
 * finds the line, and PositionOf counts from that line's start or from the position it found last.
 */
#include "source_map.h"

#include <algorithm>

#include "utf8.h"

namespace tkcheck {

CSourceMap::CSourceMap(std::string_view bytes, uint32_t firstByte, ColumnUnit unit)
    : bytes_(bytes), firstByte_(firstByte), unit_(unit) {
  lineStarts_.push_back(0);
  for (uint32_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') lineStarts_.push_back(i + 1);
  }
}

uint32_t CSourceMap::LineOf(uint32_t offset) const {
  auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<uint32_t>(after - lineStarts_.begin());
}

CPosition CSourceMap::PositionOf(uint32_t offset) const {
  CPosition position;
  position.line = LineOf(offset);
  uint32_t start = lineStarts_[position.line - 1];
  // An offset inside the skipped first bytes moves the start back to itself, so offset - start
  // can't wrap: firstByte_ 3 and offset 1 give column 1.
  if (position.line == 1) start = std::max(start, std::min(firstByte_, offset));
  if (unit_ == ColumnUnit::kByte) {
    position.column = 1 + (offset - start);
    return position;
  }
  uint32_t column = 1;
  if (lastPosition_.line == position.line && lastOffset_ >= start && lastOffset_ <= offset) {
    start = lastOffset_;
    column = lastPosition_.column;
  }
  position.column = column + static_cast<uint32_t>(CountCharacters(bytes_, start, offset));
  // Written from a const method, so threads that share one map need a lock.
  lastOffset_ = offset;
  lastPosition_ = position;
  return position;
}

}  // namespace tkcheck
