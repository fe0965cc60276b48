/*
 * Creates the page window, then one control object per table entry in table order, each on its
 * parent window. It records each entry's kind so that Get can check a requested class, hides the
 * entries marked invisible, and then applies the stacking list.
 */
#include "ui/pages/page_builder_win32.h"

#include "ui/display_text_win32.h"

namespace sfx {
namespace {

// Maps a table kind to its control class. Every class gets the same arguments, with the text
// converted for display.
std::unique_ptr<Control> CreateControl(const ControlLayout& layout, Window& parent) {
  const ControlArgs args{.Parent = &parent,
                         .Place = layout.Place,
                         .Text = ToDisplayText(layout.Text),
                         .Font = layout.Font,
                         .TextColour = layout.TextColour,
                         .BackColour = layout.BackColour,
                         .Enabled = layout.Enabled};
  switch (layout.Kind) {
    case ControlKind::Panel: return std::make_unique<Panel>(args, PanelEdge::None);
    case ControlKind::SunkenPanel: return std::make_unique<Panel>(args, PanelEdge::Sunken);
    case ControlKind::Label: return std::make_unique<Label>(args, layout.Align);
    case ControlKind::PaintBox: return std::make_unique<PaintBox>(args);
    case ControlKind::GroupBox: return std::make_unique<GroupBox>(args);
    case ControlKind::EditBox: return std::make_unique<ReadOnlyEditBox>(args);
    case ControlKind::CheckBox: return std::make_unique<CheckBox>(args);
    case ControlKind::PushButton: return std::make_unique<PushButton>(args);
    case ControlKind::RichText: return std::make_unique<RichTextBox>(args);
    // Position and range are set right after creation, so a new bar shows empty over 0 ..
    // RangeMaximum.
    case ControlKind::ProgressBar: {
      auto bar = std::make_unique<ProgressBar>(args);
      bar->SetPosition(0);
      bar->SetRange(0, layout.RangeMaximum);
      return bar;
    }
  }
  // Reached only with a kind value outside the enumeration.
  throw Error("Unknown kind of page control");
}

}  // namespace

BuiltPage::BuiltPage(const PageLayout& layout)
    : page_(std::make_unique<PageWindow>(ToDisplayText(layout.Caption), layout.Width, layout.Height)) {
  for (const ControlLayout& control : layout.Controls) {
    // Parent windows are looked up among the controls made so far, so a parent must come before
    // its children in the table; otherwise at throws.
    Window& parent = control.Parent == kOnPage ? static_cast<Window&>(*page_) : (*this)[control.Parent];
    controls_.push_back(CreateControl(control, parent));
    kinds_.push_back(control.Kind);
    if (!control.Visible) ShowWindow(controls_.back()->Handle(), SW_HIDE);
  }
  // Each window is placed directly under the previous one. For {panel, Next, Exit} the panel goes
  // to the top, Next under it, and Exit under Next.
  HWND above = HWND_TOP;
  for (int control : layout.Stacking) {
    HWND window = (*this)[control].Handle();
    SetWindowPos(window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = window;
  }
}

}  // namespace sfx
