// The lookup key of a built-in string: its first `count` bytes, copied to
// the process heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../platform/kernel.h"

namespace tk {

// Selects the exact ANSI form of a UTF-16 source.
struct CExactAnsi {};

class CKeyCopy {
 public:
  // `sourceBytes` 0 takes the text through its first zero byte. A copy that
  // cannot be allocated (a negative count, an exhausted heap) leaves a key
  // of count 0.
  CKeyCopy(const char* sourceText, int32_t sourceBytes) noexcept;
  // A UTF-16 source converted to the ANSI code page, one byte per unit.
  CKeyCopy(const WCHAR* sourceText, int32_t sourceUnits) noexcept;
  // The ANSI form of exactly `units` UTF-16 units (`units` > 0), made only
  // when every character has a byte form of its own: no default character
  // and no look-alike (such as "+" for a full-width plus). Otherwise, or
  // when the copy cannot be allocated, the key holds nothing and has count
  // 0; exact() tells the two apart.
  CKeyCopy(const WCHAR* sourceText, int32_t units, CExactAnsi) noexcept;
  ~CKeyCopy();
  CKeyCopy(const CKeyCopy&) = delete;
  CKeyCopy& operator=(const CKeyCopy&) = delete;

  const char* bytes() const noexcept { return bytes_; }
  int32_t count() const noexcept { return count_; }
  // False for a UTF-16 source whose ANSI form is not one byte per unit: such
  // a key must find nothing.
  bool matchable() const noexcept { return matchable_; }
  // False for a UTF-16 source that has no exact ANSI form.
  bool exact() const noexcept { return exact_; }

 private:
  char* bytes_ = nullptr;
  int32_t count_ = 0;
  bool matchable_ = true;
  bool exact_ = true;
};

// The lookup key of a built-in string read where the caller keeps it: its
// first `count` bytes, hashed and compared in place. `sourceBytes` 0 takes
// the text through its first zero byte; a negative count gives a key of
// count 0 without bytes.
class CKeyView {
 public:
  CKeyView(const char* sourceText, int32_t sourceBytes) noexcept;
  const char* bytes() const noexcept { return bytes_; }
  int32_t count() const noexcept { return count_; }
  // The % signs of the text before its first zero byte, whatever the count
  // (counted on the way when the text was measured).
  int32_t percentSigns() const noexcept;

 private:
  const char* text_;
  const char* bytes_ = nullptr;
  int32_t count_ = 0;
  int32_t percentSigns_ = -1;  // -1: not counted yet
};

// The length of `text` through its first zero byte (that zero left out),
// with the % signs before it added to `percentSigns`: one pass.
size_t MeasureCountingPercentSigns(const char* text, int32_t& percentSigns) noexcept;

// The UTF-16 units of `text` through its first zero unit, capped at the
// largest count.
int32_t MeasureThroughTerminator(const WCHAR* text) noexcept;

// Percent signs before the first zero.
int32_t CountPercentSigns(const char* text) noexcept;
// Percent signs among `size` bytes.
int32_t CountPercentSigns(const char* bytes, size_t size) noexcept;
// Percent signs before the first zero unit, looking at no more than `units`.
int32_t CountPercentSigns(const WCHAR* text, int32_t units) noexcept;

}  // namespace tk
