// The sample's main window: a modeless settings dialog with a menu bar.
#pragma once

#include <windows.h>

#include "language.h"

// Menu commands that ask the message loop to show the dialog in another
// language arrive as this thread message, with the command in wParam.
constexpr UINT kSwitchLanguageMessage = WM_APP + 1;

// Creates the dialog, hidden, with its built-in texts.
HWND CreateSettingsDialog(HINSTANCE instance);

// What the tolka2 calls answered; -1 for a call that was not made.
struct LanguageResults {
  int dialog = -1;  // tkTranslateDialogW
  int menu = -1;    // tkTranslateMenuW
  int layout = -1;  // tkSetDialogLayout
};

// Translates the dialog and its menu with tolka2, formats the run-time texts
// in the language and, for a right-to-left language, mirrors the layout.
LanguageResults ApplyLanguage(HWND dialog, const Tolka2Api& api, const Language& language);

// Ticks the radio item of the language shown in the View > Language menu.
void MarkLanguage(HWND dialog, UINT command);
