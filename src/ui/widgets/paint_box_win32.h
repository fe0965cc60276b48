#pragma once
// A rectangle that its owner draws: its background colour first, then whatever the paint
// handler draws on it.
#include <functional>

#include "ui/widgets/control_win32.h"

namespace sfx {

class PaintBox : public Control {
 public:
  using PaintHandler = std::function<void(HDC)>;
  explicit PaintBox(const ControlArgs& args);
  void SetPaintHandler(PaintHandler handler) { paint_ = std::move(handler); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  PaintHandler paint_;
};

}  // namespace sfx
