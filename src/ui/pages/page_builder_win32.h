#pragma once
// Turns a page's layout table into windows: the page window (hidden, centred) and its
// controls, created in the table's order, each where the table puts it, with its text, font,
// colours and enabled state.
#include <memory>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "ui/pages/page_layout.h"
#include "ui/widgets/buttons_win32.h"
#include "ui/widgets/control_win32.h"
#include "ui/widgets/edit_box_win32.h"
#include "ui/widgets/label_win32.h"
#include "ui/widgets/page_window_win32.h"
#include "ui/widgets/paint_box_win32.h"
#include "ui/widgets/panel_win32.h"
#include "ui/widgets/progress_bar_win32.h"
#include "ui/widgets/rich_text_win32.h"

namespace sfx {

// The kinds of the table that each control class is made for. The installer is built without
// run-time type information, so a page asking for a control by the wrong class is caught here.
template <typename Kind>
bool IsMadeFor(ControlKind kind);
template <> inline bool IsMadeFor<Panel>(ControlKind kind) {
  return kind == ControlKind::Panel || kind == ControlKind::SunkenPanel;
}
template <> inline bool IsMadeFor<Label>(ControlKind kind) { return kind == ControlKind::Label; }
template <> inline bool IsMadeFor<PaintBox>(ControlKind kind) { return kind == ControlKind::PaintBox; }
template <> inline bool IsMadeFor<GroupBox>(ControlKind kind) { return kind == ControlKind::GroupBox; }
template <> inline bool IsMadeFor<ReadOnlyEditBox>(ControlKind kind) { return kind == ControlKind::EditBox; }
template <> inline bool IsMadeFor<CheckBox>(ControlKind kind) { return kind == ControlKind::CheckBox; }
template <> inline bool IsMadeFor<PushButton>(ControlKind kind) { return kind == ControlKind::PushButton; }
template <> inline bool IsMadeFor<RichTextBox>(ControlKind kind) { return kind == ControlKind::RichText; }
template <> inline bool IsMadeFor<ProgressBar>(ControlKind kind) { return kind == ControlKind::ProgressBar; }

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
    Control& control = (*this)[index];
    if (!IsMadeFor<Kind>(kinds_[static_cast<std::size_t>(index)])) {
      throw Error("Page control " + IntToStr(index) + " is of another kind");
    }
    return static_cast<Kind&>(control);
  }

 private:
  // Declared first, destroyed last: the page window goes first and takes every control's
  // window with it; the controls then only give back their fonts and brushes.
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<ControlKind> kinds_;  // of each control, from the table
  std::unique_ptr<PageWindow> page_;
};

}  // namespace sfx
