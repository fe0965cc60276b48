/*
 * Wraps the system's progress bar. The common controls class is registered once, at the first bar.
 * Range and position are sent as 32-bit values, and the background colour is set after creation.
 */
#include "ui/widgets/progress_bar_win32.h"

#include <commctrl.h>

#include "base/error.h"

namespace sfx {

ProgressBar::ProgressBar(const ControlArgs& args) : Control(args) {
  // The static is initialised only once, so a failed registration is not tried again and every
  // later bar raises Error.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  if (!registered) throw Error("Cannot register the progress bar");
  CreateSystem(PROGRESS_CLASSW, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, args.Text, args.Place,
               args.Parent->Handle(), NextId());
  ApplySettings();
  // Shown where the visual style draws no background of its own.
  SendMessageW(Handle(), PBM_SETBKCOLOR, 0, static_cast<LPARAM>(ToColorRef(args.BackColour)));
}

void ProgressBar::SetRange(int32_t minimum, int32_t maximum) {
  SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
}

void ProgressBar::SetPosition(int32_t position) { SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0); }

}  // namespace sfx
