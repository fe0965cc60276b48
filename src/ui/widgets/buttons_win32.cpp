/*
 * Creates the system's BUTTON windows for push buttons, check boxes and group boxes. A
 * button-click notification that reaches a push button or check box goes to its handler.
 */
#include "ui/widgets/buttons_win32.h"

namespace sfx {
namespace {
// WS_CLIPSIBLINGS keeps a control from painting over siblings that overlap it.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
}

PushButton::PushButton(const ControlArgs& args) : Control(args) {
  CreateSystem(L"BUTTON", 0, kChildStyle | WS_TABSTOP | BS_PUSHBUTTON, args.Text, args.Place,
               args.Parent->Handle(), NextId());
  ApplySettings();
}

void PushButton::OnCommand(WORD code) {
  // A button without a handler ignores its clicks.
  if (code == BN_CLICKED && click_) click_();
}

CheckBox::CheckBox(const ControlArgs& args) : Control(args) {
  // BS_AUTOCHECKBOX lets the system tick and clear the box itself, so Checked reads the state back
  // from the window.
  CreateSystem(L"BUTTON", 0, kChildStyle | WS_TABSTOP | BS_AUTOCHECKBOX, args.Text, args.Place,
               args.Parent->Handle(), NextId());
  ApplySettings();
}

bool CheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::OnCommand(WORD code) {
  if (code == BN_CLICKED && click_) click_();
}

GroupBox::GroupBox(const ControlArgs& args) : Control(args) {
  // WS_EX_CONTROLPARENT lets the dialog manager's Tab key move into the group's child controls.
  CreateSystem(L"BUTTON", WS_EX_CONTROLPARENT, kChildStyle | BS_GROUPBOX, args.Text, args.Place,
               args.Parent->Handle(), NextId(), Routing::Routed);
  ApplySettings();
}

LRESULT GroupBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // The children's notifications and colour requests are handed back to them before anything else
  // is handled.
  if (auto reflected = ReflectToChild(message, wparam, lparam)) return *reflected;
  if (message == WM_ERASEBKGND) {
    // A group box draws only its frame and caption: its inside is its background colour,
    // which nobody else paints since the parent clips its children.
    return EraseBackground(reinterpret_cast<HDC>(wparam));
  }
  return DefaultHandling(message, wparam, lparam);
}

}  // namespace sfx
