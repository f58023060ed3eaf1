/*
 * Converts between UTF-16 and UTF-8 or the ANSI code page through the Windows calls, once to
 * measure and once to fill a string of exactly that size. Lengths are passed explicitly, so
 * embedded nulls are converted and no terminator is counted. Empty input returns early because
 * these calls reject a length of zero.
 */
#include "wide_text.h"

#include <windows.h>

namespace tkfit {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int size = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring units(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, units.data(), n);
  return units;
}

std::string Ansi(const std::wstring& text, bool* exact) {
  if (exact != nullptr) *exact = true;
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  BOOL lossy = FALSE;
  // The flag turns off look-alike substitutes, so a character the code page lacks becomes the
  // default character and sets `lossy`.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0, nullptr, &lossy);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), n, nullptr, &lossy);
  if (exact != nullptr) *exact = lossy == FALSE;
  return bytes;
}

}  // namespace tkfit
