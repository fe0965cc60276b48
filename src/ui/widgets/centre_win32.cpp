/*
 * Centres a window on the primary screen while keeping its size, its z-order and the active
 * window, then repaints it and all its children at once.
 */
#include "ui/widgets/centre_win32.h"

namespace sfx {

void CentreOnScreen(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int left = (GetSystemMetrics(SM_CXSCREEN) - width) >> 1;
  int top = (GetSystemMetrics(SM_CYSCREEN) - height) >> 1;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace sfx
