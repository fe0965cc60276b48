/*
 * Creates a child window of our own class that erases itself in its background colour and then
 * calls the owner's paint handler with the paint device context.
 */
#include "ui/widgets/paint_box_win32.h"

namespace sfx {

PaintBox::PaintBox(const ControlArgs& args) : Control(args) {
  static const OwnClass paint_box_class{.Name = L"SfxPatchPaintBox"};
  CreateOwn(paint_box_class, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, args.Text, args.Place,
            args.Parent->Handle(), NextId());
  ApplySettings();
}

LRESULT PaintBox::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wparam));
    case WM_PAINT: {
      PaintScope painting(Handle());
      // With no handler set, only the erased background shows.
      if (paint_) paint_(painting.Dc());
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(ControlFont().Get());
    default:
      return DefaultHandling(message, wparam, lparam);
  }
}

}  // namespace sfx
