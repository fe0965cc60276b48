/*
 * Creates the system's EDIT window with read-only and horizontal auto-scroll styles, a sunken
 * client edge and a tab stop.
 */
#include "ui/widgets/edit_box_win32.h"

namespace sfx {

ReadOnlyEditBox::ReadOnlyEditBox(const ControlArgs& args) : Control(args) {
  CreateSystem(L"EDIT", WS_EX_CLIENTEDGE,
               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY, args.Text,
               args.Place, args.Parent->Handle(), NextId());
  ApplySettings();
}

}  // namespace sfx
