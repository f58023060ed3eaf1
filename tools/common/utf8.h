// UTF-8 helpers: well-formedness, code points and character counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tkcheck {

// Length (1 to 4) of the well-formed UTF-8 sequence starting at text[at], or
// 0 when the byte there begins none (overlong forms, surrogates and code
// points above U+10FFFF included).
size_t WellFormedLength(std::string_view text, size_t at) noexcept;

// The code point of the well-formed sequence starting at text[at], or the
// byte itself when none starts there.
uint32_t CodePointAt(std::string_view text, size_t at) noexcept;

// The UTF-8 bytes of a code point up to U+10FFFF.
std::string EncodeUtf8(uint32_t codePoint);

// "U+2713".
std::string CodePointName(uint32_t codePoint);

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
