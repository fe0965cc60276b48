/*
 * Creates a container window of our own class that passes its children's notifications and colour
 * requests on to them and erases itself in its background colour.
 */
#include "ui/widgets/panel_win32.h"

namespace sfx {

Panel::Panel(const ControlArgs& args, PanelEdge edge) : Control(args) {
  static const OwnClass panel_class{.Name = L"SfxPatchPanel"};
  // WS_EX_CONTROLPARENT lets Tab move into the panel's children; WS_EX_STATICEDGE gives the sunken
  // line.
  CreateOwn(panel_class, WS_EX_CONTROLPARENT | (edge == PanelEdge::Sunken ? WS_EX_STATICEDGE : 0),
            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, args.Text, args.Place, args.Parent->Handle(),
            NextId());
  ApplySettings();
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (auto reflected = ReflectToChild(message, wparam, lparam)) return *reflected;
  switch (message) {
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wparam));
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(ControlFont().Get());
    case WM_SETFONT:
      return 0;  // a panel keeps the font it was made with
    default:
      return DefaultHandling(message, wparam, lparam);
  }
}

}  // namespace sfx
