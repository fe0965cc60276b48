#pragma once
// The system's progress bar, with a 32-bit range (a package can hold more than 65,535 items).
#include <cstdint>

#include "ui/widgets/control_win32.h"

namespace sfx {

class ProgressBar : public Control {
 public:
  explicit ProgressBar(const ControlArgs& args);
  void SetRange(int32_t minimum, int32_t maximum);
  // Within the range; the bar repaints itself.
  void SetPosition(int32_t position);
};

}  // namespace sfx
