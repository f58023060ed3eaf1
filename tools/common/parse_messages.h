// Plain-English messages for the parse errors: what went wrong and what
// the library loses because of it.
#pragma once

#include <string>
#include <string_view>

#include "dictionary/parser.h"
#include "source_map.h"

namespace tkcheck {

// Where the diagnostic for `error` stands: the offending byte, or the start
// of the entry the data ended in.
uint32_t ErrorOffset(const tk::CParseError& error);

std::string DescribeParseError(const tk::CParseError& error, std::string_view file, const CSourceMap& map);

}  // namespace tkcheck
