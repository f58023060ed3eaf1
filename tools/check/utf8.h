// UTF-8 helpers for the checker: well-formedness, character counts and the
// readable form of single characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tkcheck {

// Length (1 to 4) of the well-formed UTF-8 sequence starting at text[at], or
// 0 when the byte there begins none (overlong forms, surrogates and code
// points above U+10FFFF included).
size_t WellFormedLength(std::string_view text, size_t at) noexcept;

// Offset of the first byte that begins no well-formed sequence, or npos.
size_t FirstIllFormed(std::string_view text) noexcept;

// Characters from `from` up to `to`: each well-formed sequence is one, and
// so is each byte that begins none.
size_t CountCharacters(std::string_view text, size_t from, size_t to) noexcept;

struct CUtf8Census {
  size_t multiByte = 0;  // well-formed sequences of two to four bytes
  size_t illFormed = 0;  // bytes that begin no well-formed sequence
  size_t firstIllFormed = std::string_view::npos;
};
CUtf8Census TakeUtf8Census(std::string_view text, size_t from) noexcept;

}  // namespace tkcheck
