/*
 * Holds and applies what every control shares: its font, its colours and its background brush. The
 * derived class creates the window afterwards. A background that names a system colour is drawn
 * with the system's own brush; any other colour is drawn with a brush owned here.
 */
#include "ui/widgets/control_win32.h"

namespace sfx {

Control::Control(const ControlArgs& args)
    : parent_(args.Parent),
      font_(MakeFont(args.Font)),
      text_colour_(args.TextColour),
      back_colour_(args.BackColour),
      named_back_brush_((args.BackColour & kSystemColourFlag) != 0 ? Brush() : MakeSolidBrush(args.BackColour)),
      initially_enabled_(args.Enabled) {}

// The window goes before the font and the brush that it draws with.
Control::~Control() { Destroy(); }

void Control::ApplySettings() {
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  // Only a disabled start needs a call, since the new window was created enabled.
  if (!initially_enabled_) EnableWindow(Handle(), FALSE);
}

HMENU Control::NextId() {
  // Above IDOK, IDCANCEL and the other ids that the dialog manager's keyboard handling sends.
  static UINT_PTR next = 100;
  // The counter is shared by every control in the process and only grows, so ids are never reused.
  return reinterpret_cast<HMENU>(next++);
}

void Control::SetText(const std::wstring& text) { SetWindowTextW(Handle(), text.c_str()); }

void Control::SetTextColour(uint32_t colour) {
  text_colour_ = colour;
  InvalidateRect(Handle(), nullptr, TRUE);
}

void Control::SetEnabled(bool enabled) { EnableWindow(Handle(), enabled ? TRUE : FALSE); }

bool Control::Enabled() const { return IsWindowEnabled(Handle()) != FALSE; }

std::optional<LRESULT> Control::ControlColour(HDC dc) {
  SetTextColor(dc, ToColorRef(text_colour_));
  SetBkColor(dc, ToColorRef(back_colour_));
  // The returned brush paints the control's background, and text drawn on it uses the colours just
  // set.
  return reinterpret_cast<LRESULT>(BackBrush());
}

LRESULT Control::EraseBackground(HDC dc) const {
  RECT client{};
  GetClientRect(Handle(), &client);
  FillRect(dc, &client, BackBrush());
  return 1;
}

HBRUSH Control::BackBrush() const {
  if (named_back_brush_) return named_back_brush_.Get();
  // A system colour's index is the value's low byte, as in kSystemColourFlag | 15.
  return GetSysColorBrush(static_cast<int>(back_colour_ & 0xFFu));
}

}  // namespace sfx
