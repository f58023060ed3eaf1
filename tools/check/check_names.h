// The findings that --no-NAME turns off, by name, with a line each for the
// help text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tkcheck {

struct CSwitchableCheck {
  const char* name;  // as in --no-<name> and in a diagnostic's check
  const char* help;  // one line for --help
};

extern const CSwitchableCheck kSwitchableChecks[];
extern const size_t kSwitchableCheckCount;

bool IsSwitchable(std::string_view check);

}  // namespace tkcheck
