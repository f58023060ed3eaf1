#include "screenshot.h"

#include <cwchar>
#include <vector>

namespace {

// Owns a file handle for the length of a write.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool Write(const void* data, DWORD size) const {
    DWORD written = 0;
    return WriteFile(handle_, data, size, &written, nullptr) && written == size;
  }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Copies a screen rectangle into bottom-up 24-bit rows.
bool CopyScreen(const RECT& area, BITMAPINFOHEADER& header, std::vector<BYTE>& pixels) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  header.biSizeImage = stride * static_cast<DWORD>(height);
  pixels.assign(header.biSizeImage, 0);

  // The screen's own DC: what is shown, unaffected by a mirrored layout of
  // the window being pictured.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BOOL copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  SelectObject(memory, previous);
  BITMAPINFO info = {};
  info.bmiHeader = header;
  int rows = copied ? GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) : 0;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return rows == height;
}

// The open menu is pictured from a timer that fires inside the menu's own
// message loop, which then closes the menu.
struct MenuPicture {
  HWND window = nullptr;
  const wchar_t* path = nullptr;
  bool saved = false;
};
MenuPicture g_menuPicture;

void CALLBACK PictureOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  RECT area;
  GetWindowRect(g_menuPicture.window, &area);
  if (HWND popup = FindWindowW(L"#32768", nullptr)) {
    RECT menu;
    GetWindowRect(popup, &menu);
    UnionRect(&area, &area, &menu);
  }
  g_menuPicture.saved = SaveScreenPicture(area, g_menuPicture.path);
  EndMenu();
}

}  // namespace

bool SaveOpenMenuPicture(HWND window, int position, const wchar_t* path) {
  // Open the menu as a user would, with Alt and the item's mnemonic letter.
  wchar_t text[256] = L"";
  HMENU bar = GetMenu(window);
  if (bar == nullptr || GetMenuStringW(bar, static_cast<UINT>(position), text, 256, MF_BYPOSITION) <= 0) return false;
  const wchar_t* marker = wcschr(text, L'&');
  if (marker == nullptr || marker[1] == L'\0') return false;
  g_menuPicture = {window, path, false};
  SetTimer(nullptr, 0, 400, PictureOpenMenu);
  wchar_t letter[2] = {marker[1], L'\0'};
  CharLowerW(letter);
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(letter[0]));
  return g_menuPicture.saved;
}

bool SaveWindowPicture(HWND window, const wchar_t* path) {
  RECT area;
  return GetWindowRect(window, &area) && SaveScreenPicture(area, path);
}

bool SaveScreenPicture(const RECT& area, const wchar_t* path) {
  BITMAPINFOHEADER header;
  std::vector<BYTE> pixels;
  if (!CopyScreen(area, header, pixels)) return false;

  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;
  FileHandle out(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return out.IsOpen() && out.Write(&file, sizeof file) && out.Write(&header, sizeof header) &&
         out.Write(pixels.data(), header.biSizeImage);
}
