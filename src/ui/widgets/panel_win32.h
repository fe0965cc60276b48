#pragma once
// A plain rectangle of its background colour that holds other controls; with a sunken edge, a
// panel two pixels high is the line that parts a page's content from its buttons.
#include "ui/widgets/control_win32.h"

namespace sfx {

enum class PanelEdge { None, Sunken };

class Panel : public Control {
 public:
  Panel(const ControlArgs& args, PanelEdge edge);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace sfx
