#pragma once
// A page: a top-level window owned by the application window, of a fixed outer size, centred
// on the screen, with a title bar, the system menu (and so the close command) and a minimise
// button but no maximise button. It gets its own taskbar button: an owned window has none
// unless it asks. It is created hidden.
//
// A page closes when its message loop handles a close request (Close) or, unless the page
// says otherwise, the window's close command; Run then destroys it.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ui/widgets/gdi_objects_win32.h"
#include "ui/widgets/window_win32.h"

namespace sfx {

class PageWindow : public Window {
 public:
  // Width and Height are the outer size, frame and title bar included. Raises Error when the
  // window cannot be made.
  PageWindow(const std::wstring& caption, int32_t width, int32_t height);
  ~PageWindow() override;

  // Makes the page visible and the page on screen, gives Focus (or else the first control that
  // Tab reaches) the keyboard focus, paints the page with all its controls at once, and marks
  // everything for repainting again.
  void Show(HWND focus = nullptr);
  // Posts a close request and returns at once.
  void Close();
  // Handles messages until the page is closed, then destroys it.
  void Run();
  bool Closed() const { return closed_; }

  // Replaces what the window's close command does (by default it closes the page).
  void SetCloseCommand(std::function<void()> handler) { close_command_ = std::move(handler); }

  // Paints whatever is marked for repainting in the page and all its controls, now.
  void PaintNow();
  // Marks the page and every window inside it for repainting, backgrounds included.
  void MarkForRepaint();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  Font font_;
  bool closed_ = false;
  std::function<void()> close_command_;
  HWND focus_ = nullptr;  // the control that had the focus when the page was last deactivated
};

}  // namespace sfx
