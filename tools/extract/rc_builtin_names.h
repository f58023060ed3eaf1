// The names resource scripts take from the system's headers (window,
// dialog and control styles, menu item types and states, dialog button
// ids, languages, version flags), with their documented values. They
// answer an #include of one of those headers that is on no search path,
// and a name in a style that no header defined.
#pragma once

#include <cstdint>
#include <string_view>

namespace tkextract {

struct CBuiltInName {
  const char* name;
  int64_t value;
};

// True for a system header that resource scripts include for these names
// (windows.h, winres.h, afxres.h, commctrl.h, ...), of any case.
bool IsBuiltInHeader(std::string_view name);

// Every built-in name, ending with a null name.
const CBuiltInName* BuiltInNames();

// The value of a built-in name; false for another.
bool BuiltInValue(std::string_view name, int64_t& value);

}  // namespace tkextract
