#pragma once
// A read-only single-line edit box with a sunken border, which scrolls its text horizontally
// when the text is longer than the box. The user can select and copy the text but not change
// it; only the program sets it.
#include "ui/widgets/control_win32.h"

namespace sfx {

class ReadOnlyEditBox : public Control {
 public:
  explicit ReadOnlyEditBox(const ControlArgs& args);
};

}  // namespace sfx
