#include "dialog_translation.h"

#include <commctrl.h>

#include <cstring>

#include "../platform/memory.h"
#include "../registry/dictionary_table.h"
#include "../translate/translate_string.h"
#include "window_api.h"

namespace tk {
namespace {

constexpr int32_t kWorkBufferSize = 4096;
// Class names are compared in their first 15 characters.
constexpr int kClassNameSize = 16;

// Owns the context's buffers for the length of one call. The capacities are
// set only once both buffers exist; when either cannot be had, neither is
// kept.
class CDialogBuffers {
 public:
  explicit CDialogBuffers(CDialogContext& context) noexcept : context_(context) {
    context_.textBuffer = NewArray<WCHAR>(kWorkBufferSize);
    if (context_.textBuffer != nullptr) context_.wideBuffer = NewArray<WCHAR>(kWorkBufferSize);
    if (context_.wideBuffer == nullptr) {
      Release();
      return;
    }
    context_.textCapacity = kWorkBufferSize;
    context_.wideCapacity = kWorkBufferSize;
  }
  ~CDialogBuffers() { Release(); }
  CDialogBuffers(const CDialogBuffers&) = delete;
  CDialogBuffers& operator=(const CDialogBuffers&) = delete;

  bool complete() const noexcept { return context_.wideCapacity != 0; }

 private:
  void Release() noexcept {
    DeleteArray(context_.wideBuffer);
    DeleteArray(context_.textBuffer);
    context_.textBuffer = nullptr;
    context_.wideBuffer = nullptr;
    context_.textCapacity = 0;
    context_.wideCapacity = 0;
  }

  CDialogContext& context_;
};

// Looks up the text in the text buffer; true when a translation is now in
// the wide buffer.
bool Translate(const CDialogContext& context) noexcept {
  return TranslateWideString(*context.dictionary, context.wideBuffer, context.wideCapacity,
                             context.textBuffer, 0) > 0;
}

void TranslateWindowText(const CWindowApi& api, const CDialogContext& context, HWND window) noexcept {
  int length = api.GetWindowTextW(window, context.textBuffer, context.textCapacity);
  if (length <= 0) return;
  // The text ends where the read says, and inside the buffer even when a
  // control filled all of it without a terminator.
  context.textBuffer[length < context.textCapacity ? length : context.textCapacity - 1] = 0;
  if (Translate(context)) api.SetWindowTextW(window, context.wideBuffer);
}

// Messages that carry a pointer are meaningful only to windows of this
// process: another process would read and write the address in its own
// memory.
bool IsOwnWindow(const CWindowApi& api, HWND window) noexcept {
  DWORD process = 0;
  return api.GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

void TranslateTabItems(const CWindowApi& api, const CDialogContext& context, HWND tab) noexcept {
  if (!IsOwnWindow(api, tab)) return;
  TCITEMW reading{};
  reading.mask = TCIF_TEXT;
  TCITEMW writing{};
  writing.mask = TCIF_TEXT;
  writing.pszText = context.wideBuffer;

  LRESULT count = api.SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    reading.pszText = context.textBuffer;
    reading.cchTextMax = context.textCapacity;
    // Only what this read writes is looked up, never an earlier item's text.
    std::memset(context.textBuffer, 0, static_cast<size_t>(context.textCapacity) * sizeof(WCHAR));
    if (api.SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&reading)) == 0 ||
        reading.pszText != context.textBuffer)
      continue;
    // A text that filled the buffer is looked up cut to its capacity.
    context.textBuffer[context.textCapacity - 1] = 0;
    if (context.textBuffer[0] == 0) continue;
    writing.cchTextMax = context.wideCapacity;
    if (Translate(context))
      api.SendMessageW(tab, TCM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&writing));
  }
}

bool IsClass(const char* name, const char* translated) noexcept { return lstrcmpiA(name, translated) == 0; }

}  // namespace

BOOL CALLBACK TranslateChildProc(HWND child, LPARAM parameter) noexcept {
  const auto* context = reinterpret_cast<const CDialogContext*>(parameter);
  const CWindowApi* api = WindowApi();
  if (context == nullptr || api == nullptr) return TRUE;

  char className[kClassNameSize];
  if (api->GetClassNameA(child, className, kClassNameSize) == 0) return TRUE;

  if (IsClass(className, "static") || IsClass(className, "hyperlink") || IsClass(className, "sysLink") ||
      IsClass(className, "button")) {
    TranslateWindowText(*api, *context, child);
  } else if (IsClass(className, "edit")) {
    if ((api->GetWindowLongW(child, GWL_STYLE) & ES_READONLY) != 0) TranslateWindowText(*api, *context, child);
  } else if (IsClass(className, "SysTabControl32")) {
    TranslateTabItems(*api, *context, child);
  }
  return TRUE;
}

int TranslateDialog(int index, HWND window) noexcept {
  const CWindowApi* api = WindowApi();
  if (api == nullptr || !api->IsWindow(window)) return 0;
  CDictionaryPin dictionary = Registry().GetDictionary(index);
  if (!dictionary) return 0;

  CDialogContext context;
  context.dictionary = dictionary.get();
  CDialogBuffers buffers(context);
  if (!buffers.complete()) return 0;

  TranslateWindowText(*api, context, window);
  api->EnumChildWindows(window, TranslateChildProc, reinterpret_cast<LPARAM>(&context));
  return 1;
}

}  // namespace tk
