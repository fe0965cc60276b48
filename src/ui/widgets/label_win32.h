#pragma once
// A line of text in its colour and font. Left-aligned text stays on one line and is cut at the
// right edge; centred and right-aligned text wraps within the label's height; the label never
// changes its size. A label with a click handler acts as a link: it takes the keyboard focus
// with Tab, Space and Enter click it, and the mouse pointer becomes a hand over it.
//
// A disabled label reacts to nothing but keeps its colour: the pages use one to show an
// address in the colours of a link.
#include <functional>

#include "ui/widgets/control_win32.h"

namespace sfx {

class Label : public Control {
 public:
  using Handler = std::function<void()>;
  Label(const ControlArgs& args, TextAlign align);

  void SetClickHandler(Handler handler);
  void SetMouseEnterHandler(Handler handler) { mouse_enter_ = std::move(handler); }
  void SetMouseLeaveHandler(Handler handler) { mouse_leave_ = std::move(handler); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Paint();
  void Click();

  TextAlign align_;
  Handler click_;
  Handler mouse_enter_;
  Handler mouse_leave_;
  bool mouse_over_ = false;
  bool pressed_ = false;
};

}  // namespace sfx
