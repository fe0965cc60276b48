/*
 * Shows a page and runs a loop of its own until the page is closed. Close and the close command
 * only set closed_ (or call the page's replacement command). Run's loop then ends and destroys the
 * window, so a page is never destroyed from inside its own procedure. The procedure also passes
 * child notifications and colour requests on and gives the focus back to the last control after
 * deactivation.
 */
#include "ui/widgets/page_window_win32.h"

#include "ui/application_win32.h"
#include "ui/widgets/centre_win32.h"
#include "ui/widgets/message_loop_win32.h"

namespace sfx {
namespace {

// A posted private message, so a close request waits behind the messages already queued and wakes
// the loop when it arrives.
constexpr UINT kCloseRequest = WM_APP + 1;

// Its face only: the page draws no text itself, the controls have fonts of their own.
const FontSpec kPageWindowFont{.Face = "Arial"};

}  // namespace

PageWindow::PageWindow(const std::wstring& caption, int32_t width, int32_t height) : font_(MakeFont(kPageWindowFont)) {
  static const OwnClass page_class{.Name = L"SfxPatchPage",
                                   .Background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                                   .ProgramIcon = true};
  CreateOwn(page_class, WS_EX_APPWINDOW | WS_EX_CONTROLPARENT,
            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, caption,
            Bounds{0, 0, width, height}, ApplicationWindow());
  CentreOnScreen(Handle());
}

PageWindow::~PageWindow() { Destroy(); }

void PageWindow::Show(HWND focus) {
  SetPageOnScreen(Handle());
  ShowWindow(Handle(), SW_SHOWNORMAL);
  SetForegroundWindow(Handle());
  // With no focus given, the first tab stop of the page is used; a page with none gets no focus at
  // all.
  if (focus == nullptr) focus = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  if (focus != nullptr) SetFocus(focus);
  RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  MarkForRepaint();
}

void PageWindow::Close() { PostMessageW(Handle(), kCloseRequest, 0, 0); }

void PageWindow::Run() {
  // Done is asked before each wait, so a close takes effect once some message has woken the loop;
  // a window destroyed from outside leaves Handle nullptr and ends it too.
  RunMessagesUntil([this] { return closed_ || Handle() == nullptr; });
  Destroy();
}

void PageWindow::PaintNow() { RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

void PageWindow::MarkForRepaint() {
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT PageWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (auto reflected = ReflectToChild(message, wparam, lparam)) return *reflected;
  switch (message) {
    case kCloseRequest:
      closed_ = true;
      return 0;
    case WM_CLOSE:
      if (close_command_) {
        close_command_();
      } else {
        closed_ = true;
      }
      return 0;  // never destroyed here: Run destroys the page once its loop has ended
    case WM_ACTIVATE:
      // As a dialog does: the focus comes back to its control after a message box.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Handle(), focus)) focus_ = focus;
      } else if (focus_ != nullptr && IsWindow(focus_) && IsChild(Handle(), focus_)) {
        SetFocus(focus_);
        // Returning here keeps the default handling from giving the focus to the page window
        // itself.
        return 0;
      }
      break;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_.Get());
    case WM_DESTROY:
      // Cleared only when this page is the one on screen, so a newer page shown meanwhile stays
      // recorded.
      if (PageOnScreen() == Handle()) SetPageOnScreen(nullptr);
      break;
    default:
      break;
  }
  return DefaultHandling(message, wparam, lparam);
}

}  // namespace sfx
