// UTF-16 texts of windows and UTF-8 texts of reports, and the host's ANSI
// form in which the library looks texts up.
#pragma once

#include <string>

namespace tkfit {

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
// The text in the system's ANSI code page, as a window's 8-bit text reads;
// `exact` false when a character had to be replaced.
std::string Ansi(const std::wstring& text, bool* exact = nullptr);

}  // namespace tkfit
