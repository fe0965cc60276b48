/*
 * Implements the label as a window class of its own, painted here rather than by the system. It
 * fills its background with the brush its parent returns for WM_CTLCOLORSTATIC and draws its text
 * with its own font and alignment. While it has keyboard focus, a rectangle is drawn round the
 * text. Once SetClickHandler gives it a handler, it becomes a link: a tab stop with a hand cursor,
 * clicked by a mouse press and release on it or by Space or Enter. The mouse entering and leaving
 * are reported to the hover handlers.
 */
#include "ui/widgets/label_win32.h"

#include <windowsx.h>

#include <string>

namespace sfx {
namespace {

// The alignment is kept in the style bits that a static control uses for it, so that it can
// be read from outside like a static control's.
DWORD AlignStyle(TextAlign align) {
  switch (align) {
    case TextAlign::Centre: return SS_CENTER;
    case TextAlign::Right: return SS_RIGHT;
    case TextAlign::Left: break;
  }
  // Left-aligned text is kept to one line, matching DrawFlags.
  return SS_LEFTNOWORDWRAP;
}

UINT DrawFlags(TextAlign align) {
  switch (align) {
    case TextAlign::Centre: return DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    case TextAlign::Right: return DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX;
    case TextAlign::Left: break;
  }
  // DT_NOPREFIX draws an ampersand as itself instead of underlining the next character.
  return DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;
}

std::wstring TextOf(HWND window) {
  // The extra character is room for the terminator that GetWindowTextW writes. The string is then
  // cut to the count actually copied, so an empty text yields an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

Label::Label(const ControlArgs& args, TextAlign align) : Control(args), align_(align) {
  // The class is registered once, when the first label is made.
  static const OwnClass label_class{.Name = L"SfxPatchLabel"};
  CreateOwn(label_class, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | AlignStyle(align), args.Text, args.Place,
            args.Parent->Handle(), NextId());
  ApplySettings();
}

void Label::SetClickHandler(Handler handler) {
  click_ = std::move(handler);
  LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
  // A label is a tab stop only while it has a handler; setting an empty handler takes it out of
  // the Tab order again.
  SetWindowLongPtrW(Handle(), GWL_STYLE, click_ ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
}

void Label::Click() {
  if (click_) click_();
}

void Label::Paint() {
  PaintScope painting(Handle());
  HDC dc = painting.Dc();
  RECT client{};
  GetClientRect(Handle(), &client);
  // Asked of the parent as a static control asks, which answers with this label's colours.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(Handle()), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Handle())));
  // If the parent returns no brush, the label uses its own background.
  FillRect(dc, &client, brush != nullptr ? brush : BackBrush());
  ScopedSelect font(dc, ControlFont().Get());
  SetBkMode(dc, TRANSPARENT);
  std::wstring text = TextOf(Handle());
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DrawFlags(align_));
  if (GetFocus() == Handle()) {
    RECT used = client;
    // DT_CALCRECT measures the text from the client area's top-left corner, so for right and
    // centred text the rectangle has to be moved. For example, with client right 200 and text
    // right 80, right alignment shifts it by 120 and centring by 60.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &used, DrawFlags(align_) | DT_CALCRECT);
    if (align_ == TextAlign::Right) OffsetRect(&used, client.right - used.right, 0);
    if (align_ == TextAlign::Centre) OffsetRect(&used, (client.right - used.right) / 2, 0);
    // Text wider than the label would give a rectangle past its edges; the intersection keeps the
    // focus mark inside.
    IntersectRect(&used, &used, &client);
    DrawFocusRect(dc, &used);
  }
}

LRESULT Label::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painting fills the background
    case WM_SETTEXT: {
      LRESULT result = DefaultHandling(message, wparam, lparam);
      // The label paints itself, so a new text only appears after a repaint.
      InvalidateRect(Handle(), nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A change of enabled state or of focus needs only a repaint, which draws or removes the
      // focus rectangle.
      InvalidateRect(Handle(), nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(ControlFont().Get());
    case WM_SETFONT:
      return 0;  // a label keeps the font it was made with
    case WM_MOUSEMOVE:
      // The first move after entering asks for a single WM_MOUSELEAVE. mouse_over_ then keeps
      // later moves from asking again or repeating the enter handler.
      if (!mouse_over_) {
        mouse_over_ = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&track);
        if (mouse_enter_) mouse_enter_();
      }
      return 0;
    case WM_MOUSELEAVE:
      mouse_over_ = false;
      if (mouse_leave_) mouse_leave_();
      return 0;
    case WM_LBUTTONDOWN:
      // Capturing the mouse makes the release arrive here even when it happens outside the label.
      if (click_) {
        pressed_ = true;
        SetCapture(Handle());
      }
      return 0;
    case WM_LBUTTONUP: {
      // A click is a press and a release on the label, as on a button.
      bool was_pressed = pressed_ && GetCapture() == Handle();
      pressed_ = false;
      if (GetCapture() == Handle()) ReleaseCapture();
      RECT client{};
      GetClientRect(Handle(), &client);
      POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // A release outside the client area, or after the capture was lost, is not a click.
      if (was_pressed && PtInRect(&client, point)) Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture cancels a pending press.
      pressed_ = false;
      return 0;
    case WM_SETCURSOR:
      if (click_) {
        // Only a clickable label shows the hand cursor; any other label gets the default handling.
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    case WM_GETDLGCODE: {
      if (!click_) break;
      // Enter reaches a focused link instead of the page's default handling.
      const auto* key = reinterpret_cast<const MSG*>(lparam);
      bool enter = key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN;
      // DLGC_WANTCHARS lets Space reach WM_CHAR. Enter is wanted only when the pending message is
      // its key press, so other keys keep the page's handling.
      return DLGC_WANTCHARS | (enter ? DLGC_WANTMESSAGE : 0);
    }
    case WM_CHAR:
      // Enter arrives here as '\r' once its key press has been translated; a label without a
      // handler ignores both through Click.
      if (wparam == L' ' || wparam == L'\r') Click();
      return 0;
    default:
      break;
  }
  return DefaultHandling(message, wparam, lparam);
}

}  // namespace sfx
