// Integer expressions of a resource script: the conditions of #if and
// #elif, and the styles and types of dialog controls and menu items
// (where "A | NOT B" clears B's bits from A).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rc_lexer.h"

namespace tkextract {

// The value of a name; false for a name that has none.
using CNameValue = std::function<bool(const CRcToken& name, int64_t& value)>;

// False with the reason (and the token it stands at) for an expression that
// is not one, a name without a value, or a division by zero.
bool EvaluateExpression(const std::vector<CRcToken>& tokens, const CNameValue& nameValue, int64_t& value,
                        std::string& problem, size_t& problemAt);

// A number as the preprocessor and the resource compiler write them
// (decimal, 0x hex, C octal, U and L suffixes, 'c' character constants).
bool ParseNumber(const std::string& spelling, int64_t& value);

}  // namespace tkextract
