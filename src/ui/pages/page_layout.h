#pragma once
// A page as plain data: its caption, its outer size and its controls in the order of their
// creation, each with its kind, text, place in its parent, font and colours. The layouts are
// written with the page operations below, as the pages are meant to be built; the window
// layer then creates the controls exactly as the table says (page_builder_win32.h), and a
// test can read the table without any window.
//
// The order of creation is part of the layout: PlaceBelow looks at the control created just
// before on the same parent.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/colours.h"
#include "base/mixed_text.h"
#include "ui/widgets/control_style.h"

namespace sfx {

enum class ControlKind { Panel, SunkenPanel, Label, PaintBox, GroupBox, EditBox, CheckBox, PushButton, RichText, ProgressBar };

inline constexpr int kOnPage = -1;  // the parent index of a control that lies on the page window

struct ControlLayout {
  std::string_view Name;  // what the control is, for people reading the table
  ControlKind Kind = ControlKind::Panel;
  int Parent = kOnPage;  // index of the parent control in the table
  MixedText Text;
  Bounds Place;
  TextAlign Align = TextAlign::Left;  // labels
  FontSpec Font;
  uint32_t TextColour = Black;
  uint32_t BackColour = DialogColour;
  bool Enabled = true;
  bool Visible = true;
  int32_t RangeMaximum = 0;  // progress bar: range 0 .. RangeMaximum, position 0
};

struct PageLayout {
  MixedText Caption;
  int32_t Width = 0;   // outer size, frame and title bar included
  int32_t Height = 0;
  std::vector<ControlLayout> Controls;
  // The controls that lie on the page window, from the top of the z-order down, where it is
  // not the order of creation (the first created is on top). It decides which control gets a
  // click where two overlap, and the order in which Tab visits them. Empty: creation order.
  std::vector<int> Stacking;
};

// Arial, 11 pixels high (the character height, without internal leading), regular.
inline constexpr std::string_view kPageFontFace = "Arial";
inline constexpr int32_t kPageFontHeight = -11;
// The gap that PlaceBelow leaves between a control and the one above it.
inline constexpr int32_t kPageMargin = 2;
// PlaceControl's value for "leave this property as it is".
inline constexpr int32_t kKeep = -1;

FontSpec PageFont();

// Builds a PageLayout with the page operations.
class PageLayoutBuilder {
 public:
  // CreatePageWindow: a page of this outer size.
  PageLayoutBuilder(MixedText caption, int32_t width, int32_t height);

  int32_t PageWidth() const { return layout_.Width; }
  int32_t PageHeight() const { return layout_.Height; }

  // Creates a control on Parent (kOnPage or an index) at 0, 0 with no size: it takes its
  // parent's background colour and the page font. Returns its index.
  int Add(std::string_view name, ControlKind kind, int parent, MixedText text = {});
  ControlLayout& operator[](int control) { return layout_.Controls.at(static_cast<std::size_t>(control)); }

  // Gives the control the page font (regular style, Black), then sets its left, top, width,
  // height and background colour in this order; kKeep (or no colour) leaves a property alone.
  void PlaceControl(int control, int32_t left, int32_t top, int32_t width, int32_t height,
                    std::optional<uint32_t> back_colour = std::nullopt);
  // Puts the control under the control created just before it on the same parent: that one's
  // left, and its bottom plus kPageMargin. The first control of a parent stays where it is.
  void PlaceBelow(int control);

  void SetStacking(std::vector<int> top_down) { layout_.Stacking = std::move(top_down); }

  PageLayout Take() { return std::move(layout_); }

 private:
  PageLayout layout_;
};

}  // namespace sfx
