#pragma once
// The system's button kinds that the pages use: push buttons, a check box and group boxes.
#include <functional>

#include "ui/widgets/control_win32.h"

namespace sfx {

class PushButton : public Control {
 public:
  using Handler = std::function<void()>;
  explicit PushButton(const ControlArgs& args);
  void SetClickHandler(Handler handler) { click_ = std::move(handler); }
  void OnCommand(WORD code) override;

 private:
  Handler click_;
};

class CheckBox : public Control {
 public:
  using Handler = std::function<void()>;
  // Starts not ticked; a click ticks or clears it.
  explicit CheckBox(const ControlArgs& args);
  bool Checked() const;
  void SetClickHandler(Handler handler) { click_ = std::move(handler); }
  void OnCommand(WORD code) override;

 private:
  Handler click_;
};

// A frame with a caption around other controls, which are its children: it passes their
// notifications and colour requests on to them as a page or panel does.
class GroupBox : public Control {
 public:
  explicit GroupBox(const ControlArgs& args);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace sfx
