// Translation of a window's caption and of its controls' texts in place.
#pragma once

#include <cstdint>

#include "../dictionary/dictionary.h"
#include "../platform/kernel.h"

namespace tk {

// The state of one dialog translation, handed to the child callback. The
// buffers serve the caption and every control in turn: texts are read as
// UTF-16, so that a character outside the ANSI code page is looked up as
// itself, never as the "?" or look-alike an 8-bit read would give.
struct CDialogContext {
  WCHAR* textBuffer = nullptr;  // a text as read
  int32_t textCapacity = 0;     // UTF-16 units, terminator included
  WCHAR* wideBuffer = nullptr;  // its translation
  int32_t wideCapacity = 0;     // UTF-16 units, terminator included
  CDictionary* dictionary = nullptr;  // borrowed
};

// Translates the child's text or tab items when its class is one of the
// translated ones. `context` is a CDialogContext*. Always continues.
BOOL CALLBACK TranslateChildProc(HWND child, LPARAM context) noexcept;

// The body of tkTranslateDialogW: 1 when the walk was made, 0 when `window`
// is not a window, `index` names no language, the window manager cannot be
// bound or the work buffers cannot be had (nothing touched then).
int TranslateDialog(int index, HWND window) noexcept;

}  // namespace tk
