// A record of every text a window shows (caption, controls, tab items and
// menu items), so that the texts before and after translation can be listed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ShownText {
  std::wstring where;  // e.g. "Button 1002", "tab 0", "menu 0.3" (by position)
  std::wstring text;
};

std::vector<ShownText> CollectTexts(HWND dialog);

// Writes one line per text, "where: before -> after", or "(unchanged)";
// line breaks and tabs are shown as \n and \t.
void PrintComparison(const std::vector<ShownText>& before, const std::vector<ShownText>& after);

// Writes UTF-16 text to standard output as UTF-8.
void Print(const std::wstring& text);
