/*
 * Reads the pixels of windows into RGB images through GDI. A window is measured first, then its
 * top-level window is moved so that the wanted part lies on the screen, painted, and copied with
 * BitBlt into an off-screen bitmap, which becomes an image once its parts are in. Scope objects
 * hold the bitmap, the device contexts and the window's former state, so an early return releases
 * and restores them too. Windows already on the screen are copied where they stand, without being
 * moved or repainted.
 */
#include "window_capture.h"

#include <algorithm>
#include <utility>

namespace tkfit {
namespace {

// A 32-bit top-down bitmap selected into a memory device context.
class CBitmapCanvas {
 public:
  // Failures are not reported here: a step that fails leaves its member null and the later ones
  // are skipped, so callers check IsReady before drawing.
  CBitmapCanvas(int width, int height) : width_(width), height_(height) {
    HDC screen = GetDC(nullptr);
    memory_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so the first row in memory is the top row,
    // which is the order CopyTo reads.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (memory_ != nullptr) bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_ != nullptr) previous_ = SelectObject(memory_, bitmap_);
  }
  CBitmapCanvas(const CBitmapCanvas&) = delete;
  CBitmapCanvas& operator=(const CBitmapCanvas&) = delete;
  ~CBitmapCanvas() {
    // A bitmap cannot be deleted while it is selected into a device context, so the former one
    // goes back first.
    if (previous_ != nullptr) SelectObject(memory_, previous_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (memory_ != nullptr) DeleteDC(memory_);
  }
  bool IsReady() const { return bits_ != nullptr && previous_ != nullptr; }
  HDC dc() const { return memory_; }

  void CopyTo(CRgbImage& image) const {
    // GDI may batch drawing calls; the flush completes them before the bits are read directly.
    GdiFlush();
    image = CRgbImage(width_, height_);
    const auto* source = static_cast<const uint8_t*>(bits_);
    // GDI stores a pixel as blue, green, red and an unused byte, and the image wants red, green,
    // blue: pixel 2 is read from bytes 8 to 10 and written to elements 6 to 8 in reverse order.
    // Rows of 32-bit pixels need no padding, so one index runs through the whole bitmap.
    for (size_t i = 0, count = static_cast<size_t>(width_) * static_cast<size_t>(height_); i < count; ++i) {
      image.pixels[i * 3] = source[i * 4 + 2];
      image.pixels[i * 3 + 1] = source[i * 4 + 1];
      image.pixels[i * 3 + 2] = source[i * 4];
    }
  }

 private:
  int width_;
  int height_;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

// A window's device context for the length of a copy.
class CWindowDc {
 public:
  explicit CWindowDc(HWND window) : window_(window), dc_(GetWindowDC(window)) {}
  CWindowDc(const CWindowDc&) = delete;
  CWindowDc& operator=(const CWindowDc&) = delete;
  ~CWindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Where a top-level window was and how it was shown; put back when the
// picture has been taken, whatever way it ends.
class CShownForPicture {
 public:
  CShownForPicture(HWND window, HWND root) : window_(window), root_(root) {
    GetWindowRect(root, &place_);
    rootVisible_ = IsWindowVisible(root) != FALSE;
    topmost_ = (GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // The style bit is read instead of IsWindowVisible, which is also false when only a parent is
    // hidden; the destructor must hide the window only if it was hidden itself.
    windowVisible_ = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  CShownForPicture(const CShownForPicture&) = delete;
  CShownForPicture& operator=(const CShownForPicture&) = delete;
  ~CShownForPicture() {
    if (window_ != root_ && !windowVisible_) ShowWindow(window_, SW_HIDE);
    SetWindowPos(root_, topmost_ ? HWND_TOPMOST : HWND_NOTOPMOST, place_.left, place_.top, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | (rootVisible_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }

  // Shows the root with its top-left corner at `corner`, in front, and
  // paints it and everything in it.
  void ShowAt(POINT corner) const {
    SetWindowPos(root_, HWND_TOPMOST, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (window_ != root_ && !windowVisible_) ShowWindow(window_, SW_SHOWNA);
    RedrawWindow(root_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // What the controls post to themselves while they are first shown.
    for (int round = 0; round < 3; ++round) {
      MSG message;
      while (PeekMessageW(&message, root_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      RedrawWindow(root_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
  }
  const RECT& place() const { return place_; }

 private:
  HWND window_;
  HWND root_;
  RECT place_ = {};
  bool rootVisible_ = false;
  bool topmost_ = false;
  bool windowVisible_ = false;
};

}  // namespace

bool CaptureWindow(HWND window, CRgbImage& image, std::string& error) {
  std::vector<CRgbImage> images;
  if (!CaptureWindowStates(window, 1, [](size_t) {}, images, error)) return false;
  image = std::move(images[0]);
  return true;
}

bool CaptureWindowStates(HWND window, size_t states, const std::function<void(size_t)>& prepare,
                         std::vector<CRgbImage>& images, std::string& error) {
  images.clear();
  if (!IsWindow(window)) {
    error = "not a window";
    return false;
  }
  HWND root = GetAncestor(window, GA_ROOT);
  if (root == nullptr) root = window;
  RECT rootRect;
  RECT windowRect;
  GetWindowRect(root, &rootRect);
  GetWindowRect(window, &windowRect);
  const int width = windowRect.right - windowRect.left;
  const int height = windowRect.bottom - windowRect.top;
  if (width <= 0 || height <= 0) {
    error = "the window has no size (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  const POINT screen = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
  const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (screenWidth <= 0 || screenHeight <= 0) {
    error = "there is no screen to show the window on";
    return false;
  }
  CBitmapCanvas canvas(width, height);
  if (!canvas.IsReady()) {
    error = "cannot make a bitmap of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
  }
  // The window's offset within its top-level window.
  const int insideX = windowRect.left - rootRect.left;
  const int insideY = windowRect.top - rootRect.top;
  // Created after the checks on size and screen, so their failures never move the window, and
  // before the first prepare, so that it records the state to return to.
  CShownForPicture shown(window, root);
  for (size_t state = 0; state < states; ++state) {
    prepare(state);
    // With a screen of 1920x1080 at 0,0 and a window of 2500x900 that lies at 8,31 within its
    // top-level window, the first part puts the top-level window at -8,-31 and reads 1920 columns;
    // the second puts it at -1928,-31 and reads the remaining 580.
    for (int top = 0; top < height; top += screenHeight) {
      for (int left = 0; left < width; left += screenWidth) {
        // This part of the window at the screen's corner.
        shown.ShowAt({screen.x - insideX - left, screen.y - insideY - top});
        CWindowDc source(window);
        if (source.get() == nullptr) {
          error = "cannot read the window's pixels (no device context)";
          return false;
        }
        // Device pixels, left to right, whatever the window's layout.
        SetLayout(source.get(), 0);
        const int partWidth = std::min(screenWidth, width - left);
        const int partHeight = std::min(screenHeight, height - top);
        // Both offsets are the same because a window's device context counts from the window's own
        // corner, wherever the window now stands.
        if (!BitBlt(canvas.dc(), left, top, partWidth, partHeight, source.get(), left, top, SRCCOPY)) {
          error = "cannot read the window's pixels (error " + std::to_string(GetLastError()) + ")";
          return false;
        }
      }
    }
    // The list grows only when a state has been read in all its parts, so after a failure it holds
    // the states finished before it.
    images.emplace_back();
    canvas.CopyTo(images.back());
  }
  return true;
}

bool CaptureShownWindows(const std::vector<HWND>& windows, CRgbImage& image, std::string& error) {
  RECT area = {};
  for (HWND window : windows) {
    RECT place;
    if (!IsWindow(window) || !GetWindowRect(window, &place)) {
      error = "a window to picture is gone";
      return false;
    }
    // UnionRect ignores an empty rectangle, so the zero area at the start does not pull in the
    // point 0,0. Windows at 100,100 to 400,300 and 350,250 to 500,450 give a picture of 400x350
    // with the second window at 250,150.
    UnionRect(&area, &area, &place);
  }
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) {
    error = "the windows have no size";
    return false;
  }
  CBitmapCanvas canvas(width, height);
  if (!canvas.IsReady()) {
    error = "cannot make a bitmap of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return false;
  }
  PatBlt(canvas.dc(), 0, 0, width, height, WHITENESS);
  for (HWND window : windows) {
    RECT place;
    GetWindowRect(window, &place);
    CWindowDc source(window);
    if (source.get() == nullptr) {
      error = "cannot read a window's pixels (no device context)";
      return false;
    }
    SetLayout(source.get(), 0);
    if (!BitBlt(canvas.dc(), place.left - area.left, place.top - area.top, place.right - place.left,
                place.bottom - place.top, source.get(), 0, 0, SRCCOPY)) {
      error = "cannot read a window's pixels (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
  }
  canvas.CopyTo(image);
  return true;
}

}  // namespace tkfit
