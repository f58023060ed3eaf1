// Line and column of a byte offset in a language file: lines end at LF,
// both count from 1, and columns count the characters of the UTF-8 text
// or its bytes (a byte-order mark that the parser skips takes no column).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tkcheck {

enum class ColumnUnit { kCharacter, kByte };

struct CPosition {
  uint32_t line = 1;
  uint32_t column = 1;
};

class CSourceMap {
 public:
  CSourceMap(std::string_view bytes, uint32_t firstByte, ColumnUnit unit = ColumnUnit::kCharacter);

  CPosition PositionOf(uint32_t offset) const;
  uint32_t LineOf(uint32_t offset) const;

 private:
  std::string_view bytes_;
  uint32_t firstByte_;
  ColumnUnit unit_;
  std::vector<uint32_t> lineStarts_;
  // The last position found: positions asked for in increasing order along
  // one long line are counted on from it, not from the line's start.
  mutable uint32_t lastOffset_ = 0;
  mutable CPosition lastPosition_;
};

}  // namespace tkcheck
