// CR alone as a line end (old Mac line ends): the library ends a line only
// at LF, the resource compiler and the tools' second readings at either.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tklang {

// A CR at `at` that no LF follows.
inline bool IsBareCarriageReturn(std::string_view bytes, size_t at) {
  return bytes[at] == '\r' && (at + 1 >= bytes.size() || bytes[at + 1] != '\n');
}

// The bytes with each bare CR made an LF, byte for byte.
std::string WithLineFeeds(std::string bytes);

}  // namespace tklang
