/*
 * Reads the page windows of the test's own process the way the system shows them. KindOfWindow
 * classifies a window by its class and style, and that kind then decides how FontOf and ColoursOf
 * ask for the font and colours. A colour comes from one of three places: the WM_CTLCOLOR* message
 * a parent answers while painting, an erase into an off-screen bitmap, or the control's own query.
 * The pump helpers and RealClickAt keep this thread's windows answering while a test waits.
 * DialogAnswerer runs on a thread of its own, clicks each dialog of this process once, and records
 * what it saw under a mutex.
 */
#include "driver/page_reading.h"

#include <commctrl.h>
#include <richedit.h>

#include "ui/widgets/message_loop_win32.h"

namespace sfx::test {
namespace {

// Callback for EnumWindows and EnumChildWindows: appends each window to the vector passed as
// LPARAM and returns TRUE to go on.
BOOL CALLBACK CollectWindow(HWND window, LPARAM found) {
  reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

// Class names compare without regard to case.
bool ClassIs(HWND window, const wchar_t* name) { return _wcsicmp(ClassName(window).c_str(), name) == 0; }

COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH logical{};
  GetObjectW(brush, sizeof logical, &logical);
  return logical.lbColor;
}

// Lets the window erase itself into a bitmap and reads the middle of it.
std::optional<COLORREF> ErasedColour(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // An empty client area gives no colour, since no bitmap can be made for it.
  if (client.right <= 0 || client.bottom <= 0) return std::nullopt;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  // The erase paints into the memory DC, so the screen does not change; the centre pixel is read,
  // away from any border.
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  COLORREF colour = GetPixel(dc, client.right / 2, client.bottom / 2);
  // The old bitmap is selected back before the new one is deleted, because GDI does not delete an
  // object while it is selected.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return colour;
}

// Sends the parent the WM_CTLCOLOR* message with a fresh memory DC, as the control does while
// painting; the parent sets the DC's colours and returns a brush.
ShownColours AskParent(HWND window, UINT message) {
  HDC dc = CreateCompatibleDC(nullptr);
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(window), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  ShownColours colours;
  colours.Text = GetTextColor(dc);
  // Back is kept only when the DC's background colour equals the brush colour; a brush that
  // disagrees leaves Back empty.
  if (brush != nullptr && GetBkColor(dc) == BrushColour(brush)) colours.Back = BrushColour(brush);
  DeleteDC(dc);
  return colours;
}

CHARFORMAT2W DefaultCharFormat(HWND rich_text) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  // SCF_DEFAULT reads the default character format, not that of a selection.
  SendMessageW(rich_text, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  return format;
}

}  // namespace

std::optional<ControlKind> KindOfWindow(HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG ex_style = GetWindowLongW(window, GWL_EXSTYLE);
  // The program's own classes come first; a panel with WS_EX_STATICEDGE is the sunken kind.
  if (ClassIs(window, L"SfxPatchPanel")) return (ex_style & WS_EX_STATICEDGE) ? ControlKind::SunkenPanel : ControlKind::Panel;
  if (ClassIs(window, L"SfxPatchLabel")) return ControlKind::Label;
  if (ClassIs(window, L"SfxPatchPaintBox")) return ControlKind::PaintBox;
  if (ClassIs(window, L"Button")) {
    // Other button styles, radio buttons for example, are no known kind.
    switch (style & BS_TYPEMASK) {
      case BS_GROUPBOX: return ControlKind::GroupBox;
      case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON: return ControlKind::PushButton;
      default: return std::nullopt;
    }
  }
  // Only a single-line, read-only, auto-scrolling edit with a client edge counts as an edit box.
  if (ClassIs(window, L"Edit") && (style & ES_READONLY) && !(style & ES_MULTILINE) && (style & ES_AUTOHSCROLL) &&
      (ex_style & WS_EX_CLIENTEDGE)) {
    return ControlKind::EditBox;
  }
  // Its vertical scroll bar comes and goes with the need for it; long lines wrap.
  if (ClassIs(window, MSFTEDIT_CLASS) && (style & ES_READONLY) && (style & ES_MULTILINE) &&
      !(style & (WS_HSCROLL | ES_AUTOHSCROLL))) {
    return ControlKind::RichText;
  }
  if (ClassIs(window, PROGRESS_CLASSW)) return ControlKind::ProgressBar;
  return std::nullopt;
}

TextAlign LabelAlign(HWND label) {
  switch (GetWindowLongW(label, GWL_STYLE) & SS_TYPEMASK) {
    case SS_CENTER: return TextAlign::Centre;
    case SS_RIGHT: return TextAlign::Right;
    default: return TextAlign::Left;
  }
}

Bounds PlaceInParent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // Maps both corners of the screen rectangle into the parent's client coordinates; width and
  // height stay the outer size.
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

ShownFont FontOf(HWND window, ControlKind kind) {
  if (kind == ControlKind::RichText) {
    CHARFORMAT2W format = DefaultCharFormat(window);
    HDC screen = GetDC(nullptr);
    // yHeight is in twips, 1440 to the inch. For example, 10 pt is 200 twips, and at 96 dpi
    // MulDiv(200, 96, 1440) gives 13 pixels, which is returned as -13.
    int pixels = MulDiv(format.yHeight, GetDeviceCaps(screen, LOGPIXELSY), 1440);
    ReleaseDC(nullptr, screen);
    return {format.szFaceName, -pixels, (format.dwEffects & CFE_BOLD) != 0, (format.dwEffects & CFE_UNDERLINE) != 0};
  }
  LOGFONTW font{};
  auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  // When no font is set, or it cannot be read, an empty ShownFont is returned.
  if (handle == nullptr || GetObjectW(handle, sizeof font, &font) == 0) return {};
  // Bold means a weight of FW_BOLD (700) or more.
  return {font.lfFaceName, static_cast<int>(font.lfHeight), font.lfWeight >= FW_BOLD, font.lfUnderline != 0};
}

ShownColours ColoursOf(HWND window, ControlKind kind) {
  switch (kind) {
    case ControlKind::Panel:
    case ControlKind::PaintBox:
      return {std::nullopt, ErasedColour(window)};
    case ControlKind::SunkenPanel:
      return {};  // all of it is its edge
    case ControlKind::PushButton:
      return AskParent(window, WM_CTLCOLORBTN);
    case ControlKind::Label:
    case ControlKind::GroupBox:
    case ControlKind::CheckBox:
    case ControlKind::EditBox:
      return AskParent(window, WM_CTLCOLORSTATIC);
    case ControlKind::RichText: {
      // The only way to read the background is to set it: set it back at once.
      auto back = static_cast<COLORREF>(SendMessageW(window, EM_SETBKGNDCOLOR, 0, RGB(1, 2, 3)));
      SendMessageW(window, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(back));
      return {DefaultCharFormat(window).crTextColor, back};
    }
    case ControlKind::ProgressBar:
      return {std::nullopt, static_cast<COLORREF>(SendMessageW(window, PBM_GETBKCOLOR, 0, 0))};
  }
  // Reached only for a value outside the enumeration.
  return {};
}

COLORREF CharColourAt(HWND rich_text, LONG position) {
  CHARRANGE range{position, position + 1};
  // Selecting one character moves the box's selection as a side effect.
  SendMessageW(rich_text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  SendMessageW(rich_text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format.crTextColor;
}

void RealClickAt(HWND window, POINT point) {
  ClientToScreen(window, &point);
  // SendInput clicks wherever the cursor is, so the cursor is moved to the screen point first.
  SetCursorPos(point.x, point.y);
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof(INPUT));
  // The click arrives as input to this thread's windows; pumping for 150 ms lets it be handled
  // before the call returns.
  PumpMessagesFor(150);
}

void PumpMessagesFor(DWORD milliseconds) {
  DWORD start = GetTickCount();
  // The loop runs at least once, so a duration of 0 still handles the waiting messages one time.
  // Unsigned subtraction keeps the elapsed time right when GetTickCount wraps.
  do {
    HandleWaitingMessages();
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD milliseconds) {
  DWORD start = GetTickCount();
  // Done is checked before each round, so when it is already true the call returns at once without
  // pumping.
  while (!done()) {
    if (GetTickCount() - start >= milliseconds) return false;
    HandleWaitingMessages();
    Sleep(10);
  }
  return true;
}

// thread_ is the last member declared, so button_, page_, stop_ and the rest are initialised
// before Watch starts.
DialogAnswerer::DialogAnswerer(int button, HWND page) : button_(button), page_(page), thread_([this] { Watch(); }) {}

DialogAnswerer::~DialogAnswerer() {
  // Watch sees stop_ within its 20 ms sleep; join waits for it, so no click comes after
  // destruction.
  stop_ = true;
  thread_.join();
}

std::vector<DialogAnswerer::Seen> DialogAnswerer::Dialogs() const {
  std::lock_guard lock(mutex_);
  // Returns a copy under the lock, because Watch appends to seen_ from its own thread.
  return seen_;
}

void DialogAnswerer::Watch() {
  const DWORD process = GetCurrentProcessId();
  while (!stop_) {
    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
      DWORD owner_process = 0;
      GetWindowThreadProcessId(window, &owner_process);
      if (owner_process != process || !IsWindowVisible(window) || ClassName(window) != L"#32770") continue;
      // Only the watching thread uses answered_, so it needs no lock; a handle stays in it, so
      // each dialog is answered once even if it stays open after the click.
      if (answered_.contains(window)) continue;
      // PageEnabled is read while the dialog is open: it is true when no page was given, and false
      // when the page was disabled at that moment.
      Seen seen{ReadDialog(window), {}, GetWindow(window, GW_OWNER), page_ == nullptr || IsWindowEnabled(page_) != FALSE};
      std::vector<HWND> children;
      EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&children));
      for (HWND child : children) seen.ChildClasses.push_back(ClassName(child));
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(seen));
      }
      answered_.insert(window);
      // The click comes after the recording, so the record shows the dialog as it was first seen.
      ClickDialogButton(window, button_);
    }
    Sleep(20);
  }
}

}  // namespace sfx::test
