#pragma once
// Turns a page's layout table into windows: the page window (hidden, centred) and its
// controls, created in the table's order, each where the table puts it, with its text, font,
// colours and enabled state.
#include <memory>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "ui/pages/page_layout.h"
#include "ui/widgets/control_win32.h"
#include "ui/widgets/page_window_win32.h"

namespace sfx {

class BuiltPage {
 public:
  // Raises Error when a window cannot be made; what was made by then is destroyed.
  explicit BuiltPage(const PageLayout& layout);

  PageWindow& Page() { return *page_; }
  Control& operator[](int control) { return *controls_.at(static_cast<std::size_t>(control)); }
  std::size_t Size() const { return controls_.size(); }

  // The control at Index as the class of its kind.
  template <typename Kind>
  Kind& Get(int index) {
    auto* control = dynamic_cast<Kind*>(&(*this)[index]);
    if (control == nullptr) throw Error("Page control " + IntToStr(index) + " is of another kind");
    return *control;
  }

 private:
  // Declared first, destroyed last: the page window goes first and takes every control's
  // window with it; the controls then only give back their fonts and brushes.
  std::vector<std::unique_ptr<Control>> controls_;
  std::unique_ptr<PageWindow> page_;
};

}  // namespace sfx
